"""Out of sight benchmark: the program in the end-to-end bed, on a page that animates a canvas every
frame and runs a 16 ms timer, under a window manager without a compositor (X11) and on a headless
Wayland compositor (sway). For the window shown and in each way out of sight there, it measures the
CPU seconds per second of the program's whole process tree and the page's frames and timer ticks
per second; and how long the page takes to be visible again once the window is seen."""

import os
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import bed  # noqa: E402  (the bed lives beside the end-to-end tests)
import compositor  # noqa: E402
import processes  # noqa: E402

PAGE = Path(__file__).resolve().parent / "out_of_sight.html"
SETTLE = 3  # seconds for the page to be hidden and the engine to throttle it
MEASURED = 10


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            fields = processes.stat_fields(pid)
        except (FileNotFoundError, ProcessLookupError):
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total / os.sysconf("SC_CLK_TCK")


def measure(the_bed, program):
    """CPU s/s of the tree, and the page's frames and ticks per second, over MEASURED s."""
    time.sleep(SETTLE)
    mark = the_bed.web.mark()
    first = the_bed.web.wait_report(mark, page="sight", event="counts", timeout=5)
    cpu_before, started = cpu_seconds(program.tree()), time.monotonic()
    time.sleep(MEASURED)
    cpu = (cpu_seconds(program.tree()) - cpu_before) / (time.monotonic() - started)
    # A hidden page reports at most once a second: the last report after the measurement.
    last = the_bed.web.wait_report(the_bed.web.mark(), page="sight", event="counts", timeout=5)
    seconds = (last["at"] - first["at"]) / 1000
    return cpu, (last["frames"] - first["frames"]) / seconds, (last["ticks"] - first["ticks"]) / seconds


def back_in_ms(the_bed, show):
    mark = the_bed.web.mark()
    shown_at = time.time()
    show()
    visible = the_bed.web.wait_report(mark, page="sight", event="visibilitychange", state="visible")
    return visible["at"] - shown_at * 1000


def x11_rows(the_bed):
    the_bed.window_manager()
    mark = the_bed.web.mark()
    program = the_bed.start()
    the_bed.web.wait_report(mark, page="sight", event="load", timeout=60)
    window = program.window()
    rows = [("shown (X11)", *measure(the_bed, program), None)]

    the_bed.key(window, "ctrl+m")
    minimized = measure(the_bed, program)
    back = back_in_ms(the_bed, lambda: the_bed.x("xdotool", "windowactivate", str(window)))
    rows.append(("minimized (X11)", *minimized, back))

    cover = subprocess.Popen(["xmessage", "-geometry", f"{bed.SCREEN[0]}x{bed.SCREEN[1]}+0+0", "cover"],
                             env={"DISPLAY": the_bed.display}, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    covered = measure(the_bed, program)
    back = back_in_ms(the_bed, lambda: (cover.kill(), cover.wait()))
    rows.append(("covered (X11)", *covered, back))
    program.kill()
    return rows


def wayland_rows(the_bed):
    """Shown, on another workspace and in the scratchpad; sway ignores a window's asking to
    be minimized, so it has no row for that."""
    sway = the_bed.wayland_compositor()
    home = the_bed.new_home()
    bed.lay_out_home(home)
    mark = the_bed.web.mark()
    program = the_bed.start(home=home, env=sway.program_environment(home / "runtime"))
    the_bed.web.wait_report(mark, page="sight", event="load", timeout=60)
    window = sway.window(program.pid, bed.wait_until)
    rows = [("shown (Wayland)", *measure(the_bed, program), None)]

    sway.show_workspace("2")
    elsewhere = measure(the_bed, program)
    back = back_in_ms(the_bed, lambda: sway.show_workspace(compositor.SHOWN_WORKSPACE))
    rows.append(("other workspace", *elsewhere, back))

    sway.to_scratchpad(window)
    put_away = measure(the_bed, program)
    back = back_in_ms(the_bed, lambda: sway.from_scratchpad(window))
    rows.append(("scratchpad", *put_away, back))
    program.kill()
    return rows


def main():
    the_bed = bed.bench_bed(bed.bench_arguments(__doc__).parse_args().build.resolve(), "out-of-sight")
    try:
        the_bed.web.serve(the_bed.game_url, PAGE.read_bytes())
        rows = x11_rows(the_bed) + wayland_rows(the_bed)
    finally:
        the_bed.close()

    print("\nThe program at 1280x800 under openbox without a compositor (X11), and tiled to 1920x1080 on"
          " sway, headless (Wayland), drawing in software; targets out of sight: at most 0.02 CPU s/s,"
          " timers at most 1/s, visible again within 100 ms\n")
    print(f"  {'where':<16}{'CPU s/s':>9}{'frames/s':>10}{'ticks/s':>9}{'back in':>10}")
    for where, cpu, frames, ticks, back in rows:
        back_text = f"{back:.0f} ms" if back is not None else "-"
        print(f"  {where:<16}{cpu:>9.3f}{frames:>10.1f}{ticks:>9.1f}{back_text:>10}")


if __name__ == "__main__":
    main()
