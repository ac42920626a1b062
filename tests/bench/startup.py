"""Start-up benchmark: the program beside the floor (a minimal WebKitGTK window on the
same start page) and Debian's surf, all at 1280x800 in the end-to-end bed, taken
round-robin so that the machine's noise falls on all alike.

Each run starts with a fresh home and measures exec -> the game server's GET of the
game URL, exec -> the game page's load event (the page's own clock, which is the
machine's), and the Pss of the whole process tree two seconds after that load.
"""

import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import bed  # noqa: E402  (the bed lives beside the end-to-end tests)
import processes  # noqa: E402

SETTLE_SECONDS = 2
MIB = 1024  # Pss is read in KiB
# The program's web process runs inside bubblewrap's processes, the floor's and surf's unsandboxed.
KINDS = ("program", "web", "network", "sandbox", "other")
TARGETS = {"start-up": 1.05, "pss": 1.0, "stripped bytes": 1_000_000}


def peers(build):
    bench = build / "tests" / "bench"
    return {
        "floor (minimal WebKitGTK)": ([bench / "startup-floor"], {}),
        "corvadel-desktop": ([build / "src" / "corvadel-desktop"], {}),
        "surf at 1280x800": (["surf", (bench / "start_page.html").as_uri()],
                             {"LD_PRELOAD": str(bench / "libsurf-window-size.so")}),
    }


def process_kind(pid, program):
    name = processes.executable_name(pid)
    return {"WebKitWebProcess": "web", "WebKitNetworkProcess": "network", "bwrap": "sandbox"}.get(
        name, "program" if pid == program.pid else "other")


def measure(the_bed, command, env):
    """One run: (seconds to the game request, seconds to the game's load, Pss KiB by kind)."""
    mark = the_bed.web.mark()
    program = the_bed.launch(command, env=env)
    try:
        request = the_bed.web.wait_request(the_bed.game_url, mark, timeout=60)
        loaded = the_bed.web.wait_report(mark, page="game", event="load", timeout=60)
        loaded_at = loaded["at"] / 1000
        time.sleep(max(0.0, loaded_at + SETTLE_SECONDS - time.time()))
        pss = {}
        for pid in program.tree():
            kind = process_kind(pid, program)
            pss[kind] = pss.get(kind, 0) + processes.pss_kib(pid)
        return request["time"] - program.started, loaded_at - program.started, pss
    finally:
        program.kill()


def summary(values, unit, scale, decimals=0):
    values = [v * scale for v in values]
    return (f"{statistics.median(values):.{decimals}f} {unit} "
            f"({min(values):.{decimals}f}-{max(values):.{decimals}f})")


def stripped_size(program):
    with tempfile.TemporaryDirectory() as folder:
        stripped = Path(folder) / "stripped"
        subprocess.run(["strip", "-o", str(stripped), str(program)], check=True)
        return stripped.stat().st_size


def main():
    parser = bed.bench_arguments(__doc__)
    parser.add_argument("--runs", type=int, default=7, help="measured runs of each peer")
    options = parser.parse_args()
    build = options.build.resolve()
    the_bed = bed.bench_bed(build, "startup")
    runs = {name: [] for name in peers(build)}
    try:
        for round_number in range(options.runs + 1):  # round 0 warms the caches up
            order = list(runs)
            order = order[round_number % len(order):] + order[:round_number % len(order)]
            for name in order:
                command, env = peers(build)[name]
                sample = measure(the_bed, command, env)
                if round_number:
                    runs[name].append(sample)
            print(f"round {round_number}/{options.runs} done", file=sys.stderr, flush=True)
    finally:
        the_bed.close()
    report(runs, options.runs, stripped_size(the_bed.program))


def report(runs, count, stripped):
    print(f"\nStart-up, {count} runs of each peer after one warm-up round, taken round-robin;"
          " median (min-max)\n")
    print(f"{'peer':28}{'exec -> GET game URL':>24}{'exec -> game loaded':>24}"
          f"{'Pss of the tree':>28}")
    medians = {}
    for name, samples in runs.items():
        requests, loads, pss = zip(*samples)
        totals = [sum(p.values()) for p in pss]
        medians[name] = (statistics.median(requests), statistics.median(loads),
                         statistics.median(totals))
        print(f"{name:28}{summary(requests, 'ms', 1000):>24}{summary(loads, 'ms', 1000):>24}"
              f"{summary(totals, 'MiB', 1 / MIB, 1):>28}")

    print(f"\nPss by process 2 s after the load, median MiB:\n\n{'peer':28}"
          + "".join(f"{kind:>10}" for kind in KINDS))
    for name, samples in runs.items():
        print(f"{name:28}" + "".join(
            f"{statistics.median(p.get(kind, 0) for _, _, p in samples) / MIB:10.1f}"
            for kind in KINDS))

    floor, ours = medians["floor (minimal WebKitGTK)"], medians["corvadel-desktop"]
    print("\nTargets (reported, not enforced):")
    print(f"  exec -> GET game URL   {ours[0] / floor[0]:5.2f} x floor   "
          f"(at most {TARGETS['start-up']} x)")
    print(f"  exec -> game loaded    {ours[1] / floor[1]:5.2f} x floor   "
          f"(at most {TARGETS['start-up']} x)")
    print(f"  Pss of the tree        {ours[2] / floor[2]:5.3f} x floor  "
          f"(at most {TARGETS['pss']} x)")
    print(f"  stripped program       {stripped:,} bytes     "
          f"(under {TARGETS['stripped bytes']:,})")


if __name__ == "__main__":
    main()
