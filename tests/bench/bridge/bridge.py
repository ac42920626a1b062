"""Bridge round-trip benchmark: a page invoking a trivial command through the shell's
bridge 10,000 times, each call awaited before the next, beside the engine's floor (the
same page posting bare script messages with reply). Both run at once and take turns of
1,000 calls, one waiting while the other calls, so that the machine's noise falls on both
alike. Run on a display (tests/bench/run starts Xvfb).

The page's clock (performance.now()) ticks in whole milliseconds in this engine, so it
times batches of 100 calls: each run reports the mean per call over all calls, and the
median and 99th percentile of the batches' means. Memory is the Pss of the program's
whole process tree before the timed calls, right after them, and once the engine has
had 10 s to collect its garbage (see page.html).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "e2e"))
from processes import descendants_of, executable_name, pss_kib  # noqa: E402  (shared with the end-to-end bed)

PAGE = Path(__file__).resolve().parent / "page.html"
PHASES = ("before", "after", "settled")
TIMEOUT_SECONDS = 300
MIB = 1024  # smaps_rollup counts KiB
TARGETS = {"ratio": 1.2, "growth MiB": 5}


def tree_memory(pid):
    """{process: {field: KiB}} for the program and its helpers by executable name; Pss_Anon,
    the anonymous part of Pss, moves little when other programs map the same libraries."""
    memory = {}
    for process, name in [(pid, "program"), *((p, executable_name(p)) for p in descendants_of(pid))]:
        fields = memory.setdefault(name, {"Pss": 0, "Pss_Anon": 0})
        for field in fields:
            fields[field] += pss_kib(process, field)
    return memory


class Program:
    """One of the two programs on the benchmark page, stopped at the page's marks."""

    def __init__(self, path, home):
        self.name = path.name
        env = {**os.environ, "HOME": str(home), "XDG_DATA_HOME": str(home / "data"),
               "XDG_CACHE_HOME": str(home / "cache"), "XDG_CONFIG_HOME": str(home / "config"),
               "DBUS_SESSION_BUS_ADDRESS": "disabled:"}  # no running copy of anything to reach
        self.process = subprocess.Popen([str(path), str(PAGE)], env=env, text=True,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.watchdog = threading.Timer(TIMEOUT_SECONDS, self.process.kill)
        self.watchdog.start()
        self.memory, self.page = {}, None  # {phase: tree_memory}, the page's report

    def next_mark(self):
        """Reads on to the page's next mark, where the page then waits; None at the end."""
        for line in self.process.stdout:
            word, _, rest = line.rstrip("\n").partition(" ")
            if word == "mark":
                if rest in PHASES:
                    self.memory[rest] = tree_memory(self.process.pid)
                return rest
            if word == "report":
                self.page = json.loads(rest)
        return None

    def go(self):
        self.process.stdin.write("go\n")
        self.process.stdin.flush()

    def expect(self, mark):
        found = self.next_mark()
        if found != mark:
            self.finish()
            sys.exit(f"{self.name}: expected the page's mark {mark!r}, got {found!r}")

    def finish(self):
        self.process.stdin.close()
        self.process.wait()
        self.watchdog.cancel()
        if self.process.returncode or self.page is None:
            sys.exit(f"{self.name} failed (status {self.process.returncode})")
        if "error" in self.page:
            sys.exit(f"{self.name}: the page failed: {self.page['error']}")


def measure(paths, scratch):
    """One run of both programs, taking turns: {name: (the page's report, {phase: tree_memory})}."""
    programs = [Program(path, scratch / path.name) for path in paths.values()]
    for program in programs:
        program.expect("before")
    turns = list(programs)
    while turns:
        program = turns.pop(0)
        program.go()
        if program.next_mark() == "turn":
            turns.append(program)
    for program in programs:  # both at "after": they settle side by side, idle
        program.go()
    for program in programs:
        program.expect("settled")
        program.go()
        program.expect(None)
        program.finish()
    return {name: (program.page, program.memory) for name, program in zip(paths, programs)}


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def total_mib(memory, field="Pss", process=None):
    return sum(fields[field] for name, fields in memory.items() if process in (None, name)) / MIB


def growth_mib(memory, field="Pss", process=None):
    """Settled less before: what the calls left behind once garbage was collected."""
    return total_mib(memory["settled"], field, process) - total_mib(memory["before"], field, process)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=Path("build"), help="the build folder")
    parser.add_argument("--runs", type=int, default=3, help="runs of each program")
    options = parser.parse_args()
    folder = options.build.resolve() / "tests" / "bench" / "bridge"
    programs = {"floor (bare script messages)": folder / "bridge_floor", "shell's bridge": folder / "bridge_bench"}
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        for number in range(options.runs):
            order = dict(list(programs.items())[::1 if number % 2 == 0 else -1])  # who starts takes turns too
            rows.append(measure(order, Path(scratch) / str(number)))
            print(f"run {number + 1}/{options.runs} done", file=sys.stderr, flush=True)
    report(rows, list(programs))


def report(rows, names):
    floor, ours = names
    page = rows[0][ours][0]
    print(f"{page['calls']:,} calls a run, each awaited. µs per call from the page's clock: the mean over"
          f" all calls, the median and 99th percentile of {page['calls'] // len(page['batches'])}-call batches."
          " Pss of the process tree, MiB: before the calls, right after them, 10 s later.\n")
    print(f"{'run':5}{'program':30}{'mean':>8}{'median':>8}{'p99':>8}"
          f"{'Pss before':>12}{'after':>8}{'settled':>9}{'growth':>8}")
    medians = {floor: [], ours: []}
    for number, results in enumerate(rows, 1):
        for name in names:
            page, memory = results[name]
            per_call = [ms * 1000 for ms in page["batches"]]
            medians[name].append(statistics.median(per_call))
            pss = [total_mib(memory[phase]) for phase in PHASES]
            print(f"{number:<5}{name:30}{statistics.mean(per_call):8.1f}{medians[name][-1]:8.1f}"
                  f"{percentile(per_call, 0.99):8.1f}{pss[0]:12.1f}{pss[1]:8.1f}{pss[2]:9.1f}{growth_mib(memory):+8.2f}")
        print(f"{'':5}{'ratio of medians':30}{'':8}{medians[ours][-1] / medians[floor][-1]:8.2f}")
        memory = results[ours][1]
        print(f"{'':5}growth of the shell's bridge by process, Pss (Pss_Anon): " + ", ".join(
            f"{process} {growth_mib(memory, 'Pss', process):+.2f} ({growth_mib(memory, 'Pss_Anon', process):+.2f})"
            for process in memory["settled"]))

    ratio = statistics.median(medians[ours]) / statistics.median(medians[floor])
    growth = [growth_mib(r[ours][1]) for r in rows]
    print("\nTargets (reported, not enforced):")
    print(f"  median per call        {ratio:5.2f} x floor   (at most {TARGETS['ratio']} x; median of the runs)")
    print(f"  Pss growth             {statistics.median(growth):+5.2f} MiB      (within {TARGETS['growth MiB']} MiB;"
          f" settled - before, median of the runs; largest {max(growth):+.2f})")


if __name__ == "__main__":
    main()
