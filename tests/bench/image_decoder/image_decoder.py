"""Image decoder benchmark: the helper's start-up, bare and in its sandbox, what its
confinement (seccomp and Landlock) costs a decode, and what the largest images allowed
(4096x4096) cost it: the least memory (RLIMIT_DATA, as the helper
limits itself) with which each still decodes, found by halving, and its CPU time.

The helper lowers its limits but never raises them, so one given it by prlimit below its
own holds; an image needing more than the helper's own limit decodes with none.
"""

import argparse
import resource
import signal
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

RUNS = 20
MIB = 1024 * 1024
SEARCH_CEILING = 1024  # MiB; above the helper's own limit
SVG_TEXT = """<svg xmlns="http://www.w3.org/2000/svg" width="4096" height="4096">
  <rect width="4096" height="4096" fill="#f8f4e8"/>
  <text x="100" y="600" font-family="sans-serif" font-size="400">Corvadel Ärger ŁÓDŹ</text>
  <text x="100" y="1400" font-family="serif" font-size="400" font-style="italic">Solitaire — fin</text>
  <text x="100" y="2200" font-family="monospace" font-weight="bold" font-size="300">0123456789 &amp; →</text>
  <text x="100" y="3000" font-family="sans-serif" font-size="120">The quick brown fox, Ελληνικά, Кириллица</text>
</svg>
"""
# What ImageMagick draws each large image from, and the image's file name.
LARGE = {
    "PNG, 8-bit RGB noise (the largest PNG input)": ("noise.png", ["xc:", "+noise", "Random", "-depth", "8"]),
    "PNG, 8-bit RGBA gradient": ("gradient.png", ["gradient:red-blue", "-alpha", "set", "-depth", "8"]),
    "JPEG, noise at quality 95": ("noise.jpg", ["xc:", "+noise", "Random", "-quality", "95"]),
    "GIF, 4-colour drawing": ("drawing.gif", ["xc:white", "-fill", "navy", "-draw", "circle 2048,2048 1000,1000",
                                              "-colors", "4"]),
    "GIF, 256-colour gradient": ("gradient.gif", ["gradient:red-blue"]),
}


def command_line(build, kind):
    tool = build / "tests" / "bench" / "image_decoder" / "decoder_command_line"
    return subprocess.run([str(tool), kind], capture_output=True, check=True).stdout.split(b"\0")[:-1]


def decode(command, image, data_limit_mib=None):
    """(exit status, wall seconds, CPU seconds of the helper and its children). Bubblewrap
    waits for the helper in a namespace of its own, which leaves the helper's CPU time out."""
    prefix = ["prlimit", f"--data={data_limit_mib * MIB}"] if data_limit_mib else []
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(image, "rb") as source:
        start = time.monotonic()
        status = subprocess.run([*prefix, *command], stdin=source, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode
        wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return status, wall, cpu


def least_memory(command, image):
    """The fewest MiB of RLIMIT_DATA with which the image decodes; it does with SEARCH_CEILING."""
    low, high = 1, SEARCH_CEILING
    while high - low > 1:
        middle = (low + high) // 2
        if decode(command, image, middle)[0] == 0:
            high = middle
        else:
            low = middle
    return high


def make_images(folder):
    small = folder / "small.png"
    subprocess.run(["convert", "-size", "64x64", "gradient:red-blue", str(small)], check=True)
    images = {"SVG with text": folder / "text.svg"}
    images["SVG with text"].write_text(SVG_TEXT, encoding="utf-8")
    for what, (name, source) in LARGE.items():
        images[what] = folder / name
        subprocess.run(["convert", "-size", "4096x4096", *source, str(images[what])], check=True)
    return small, images


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", type=Path, required=True)
    build = parser.parse_args().build.resolve()
    commands = {"bare": command_line(build, "bare"), "in bubblewrap": command_line(build, "sandboxed")}
    with tempfile.TemporaryDirectory(prefix="corvadel-decoder-bench-") as folder:
        small, images = make_images(Path(folder))
        if decode(commands["in bubblewrap"], small)[0] != 0:
            print("bubblewrap cannot run here: only the bare helper is measured")
            del commands["in bubblewrap"]
        for how, command in commands.items():
            walls = [decode(command, small)[1] for _ in range(RUNS)]
            print(f"start-up {how}, a 64x64 PNG decoded: {statistics.median(walls) * 1000:.1f} ms "
                  f"(median of {RUNS}; fastest {min(walls) * 1000:.1f} ms)")
        cost = build / "tests" / "bench" / "image_decoder" / "confinement_cost"
        print("what confinement costs a decode, a fresh process for each:")
        subprocess.run([str(cost), str(small), str(images["SVG with text"]),
                        str(images["PNG, 8-bit RGB noise (the largest PNG input)"])], check=True)
        for what, image in images.items():
            for how, command in commands.items():
                if how != "bare" and what != "SVG with text":
                    continue  # the sandbox changes nothing else the decoders do
                status, wall, cpu = decode(command, image)
                heading = f"4096x4096 {what} ({image.stat().st_size / MIB:.1f} MiB), {how}"
                cpu_text = f", {cpu:.2f} s of CPU" if how == "bare" else ""
                if status != 0:
                    ending = f"killed by {signal.Signals(-status).name}" if status < 0 else f"exit {status}"
                    print(f"{heading}: not decoded within the helper's limits ({ending}) in {wall:.2f} s{cpu_text}")
                    continue
                print(f"{heading}: decoded in {wall:.2f} s{cpu_text}; needs "
                      f"{least_memory(command, image)} MiB of memory")


if __name__ == "__main__":
    main()
