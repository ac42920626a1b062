"""Bridge round-trip benchmark: a page invoking a trivial command through the shell's
bridge 10,000 times, each call awaited before the next, beside the engine's floor (the
same page posting bare script messages with reply, its web content in bubblewrap wherever the
shell's is, so that the two differ by the bridge alone). Both run at once, 3 s after their page
loaded, and take turns of 1,000 calls, one waiting while the other calls, so that the
machine's noise falls on both alike. Then each sends 1,000 calls at once, and twice
100,000 calls in a row, to see whether memory stops growing; and the shell's bridge brings
one 2 MiB emit to 2,000 listeners, on two pages (the second window opens for this alone, so
that the calls are timed with one window and one web process in each program). Run on a
display (tests/bench/run starts Xvfb).

The page's clock (performance.now()) ticks in whole milliseconds in this engine, so it
times batches of 100 calls: each run reports the mean per call over all calls, and the
median and 99th percentile of the batches' means, beside the CPU time per call of the
process tree. Memory is the Pss of the program's whole process tree before the timed
calls, right after them, and once the engine has had 10 s to collect its garbage (see
page.html). Pss also moves when other programs map or unmap the same libraries, which
on a busy machine outweighs the calls; its anonymous part, Pss_Anon, does not.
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
PHASES = ("before", "after", "settled", "long-1", "long-2", "listeners", "heard")
TIMEOUT_SECONDS = 900
# Every program's processes share this CPU: whether the two ends of a round trip run on
# one core or on two changes the time per call up to threefold on a small machine, and
# the scheduler's choice would drown the difference measured.
CPU = "0"
MIB = 1024  # smaps_rollup counts KiB
TARGETS = {"ratio": 1.1, "growth MiB": 3, "listeners s": 5, "listeners MiB": 256}


def cpu_ns(pid):
    """CPU time the process has used so far, all its threads together."""
    total = 0
    try:
        for thread in os.listdir(f"/proc/{pid}/task"):
            try:
                total += int(Path(f"/proc/{pid}/task/{thread}/schedstat").read_text().split()[0])
            except OSError:
                pass  # ended meanwhile
    except OSError:
        pass
    return total


def tree_usage(pid):
    """{process: {field: amount}} for the program and its helpers by executable name:
    Pss and Pss_Anon in KiB, CPU time in ns."""
    usage = {}
    for process, name in [(pid, "program"), *((p, executable_name(p)) for p in descendants_of(pid))]:
        fields = usage.setdefault(name, {"Pss": 0, "Pss_Anon": 0, "cpu": 0})
        fields["Pss"] += pss_kib(process)
        fields["Pss_Anon"] += pss_kib(process, "Pss_Anon")
        fields["cpu"] += cpu_ns(process)
    return usage


class Program:
    """One of the two programs on the benchmark page, stopped at the page's marks."""

    def __init__(self, command, home):
        path = command[0]
        self.name = path.name
        env = {**os.environ, "HOME": str(home), "XDG_DATA_HOME": str(home / "data"),
               "XDG_CACHE_HOME": str(home / "cache"), "XDG_CONFIG_HOME": str(home / "config"),
               "DBUS_SESSION_BUS_ADDRESS": "disabled:"}  # no running copy of anything to reach
        self.process = subprocess.Popen(["taskset", "--cpu-list", CPU, *map(str, command), str(PAGE)], env=env,
                                        text=True, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.watchdog = threading.Timer(TIMEOUT_SECONDS, self.process.kill)
        self.watchdog.start()
        self.usage, self.page = {}, None  # {phase: tree_usage}, the page's report

    def next_mark(self):
        """Reads on to the page's next mark, where the page then waits; None at the end."""
        for line in self.process.stdout:
            word, _, rest = line.rstrip("\n").partition(" ")
            if word == "mark":
                if rest in PHASES:
                    self.usage[rest] = tree_usage(self.process.pid)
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


def measure(commands, scratch):
    """One run of both programs, taking turns: {name: (the page's report, {phase: tree_usage})}."""
    programs = [Program(command, scratch / command[0].name) for command in commands.values()]
    for program in programs:
        program.expect("before")
    turns = list(programs)
    while turns:
        program = turns.pop(0)
        program.go()
        if program.next_mark() == "turn":
            turns.append(program)
    # From "after" on, both step from mark to mark side by side, each measured while the
    # other runs: the libraries they share count half in each.
    running = list(programs)
    while running:
        for program in list(running):
            program.go()
            if program.next_mark() is None:
                program.finish()
                running.remove(program)
    return {name: (program.page, program.usage) for name, program in zip(commands, programs)}


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def total(usage, field, process=None):
    return sum(fields[field] for name, fields in usage.items() if process in (None, name))


def growth_mib(usage, field="Pss", process=None, since="before", until="settled"):
    """Settled less before: what the calls left behind once garbage was collected."""
    return (total(usage[until], field, process) - total(usage[since], field, process)) / MIB


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=Path("build"), help="the build folder")
    parser.add_argument("--runs", type=int, default=3, help="runs, each of both programs")
    parser.add_argument("--bare-floor", action="store_true", help="the floor's web content never in a sandbox")
    options = parser.parse_args()
    folder = options.build.resolve() / "tests" / "bench" / "bridge"
    floor = [folder / "bridge_floor", *(["--bare"] if options.bare_floor else [])]
    programs = {"floor (bare script messages)": floor, "shell's bridge": [folder / "bridge_bench"]}
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        for number in range(options.runs):
            order = dict(list(programs.items())[::1 if number % 2 == 0 else -1])  # who starts takes turns too
            rows.append(measure(order, Path(scratch) / str(number)))
            print(f"run {number + 1}/{options.runs} done", file=sys.stderr, flush=True)
    report(rows, list(programs))


def report(rows, names):
    floor, ours = names
    calls, batches = rows[0][ours][0]["calls"], len(rows[0][ours][0]["batches"])
    print(f"{calls:,} calls a run, each awaited, every program on CPU {CPU}. µs per call from the page's clock:"
          f" the mean over all calls, the median and 99th percentile of {calls // batches}-call"
          " batches; CPU µs per call of the process tree. Pss of the tree, MiB: before the calls, right after"
          " them, 10 s later; its growth (settled - before), and that of Pss_Anon.\n")
    print(f"{'run':5}{'program':30}{'mean':>8}{'median':>8}{'p99':>8}{'CPU':>8}"
          f"{'Pss before':>12}{'after':>8}{'settled':>9}{'growth':>8}{'anon':>8}")
    medians, means = {floor: [], ours: []}, {floor: [], ours: []}
    for number, results in enumerate(rows, 1):
        for name in names:
            page, usage = results[name]
            per_call = [ms * 1000 for ms in page["batches"]]
            medians[name].append(statistics.median(per_call))
            means[name].append(statistics.mean(per_call))
            cpu = (total(usage["after"], "cpu") - total(usage["before"], "cpu")) / 1000 / calls
            pss = [total(usage[phase], "Pss") / MIB for phase in ("before", "after", "settled")]
            print(f"{number:<5}{name:30}{means[name][-1]:8.1f}{medians[name][-1]:8.1f}"
                  f"{percentile(per_call, 0.99):8.1f}{cpu:8.1f}{pss[0]:12.1f}{pss[1]:8.1f}{pss[2]:9.1f}"
                  f"{growth_mib(usage):+8.2f}{growth_mib(usage, 'Pss_Anon'):+8.2f}")
        ratios = (means[ours][-1] / means[floor][-1], medians[ours][-1] / medians[floor][-1])
        print(f"{'':5}{'ratio':30}{ratios[0]:8.2f}{ratios[1]:8.2f}")

    ratio = statistics.median(medians[ours]) / statistics.median(medians[floor])
    mean_ratio = statistics.median(means[ours]) / statistics.median(means[floor])
    print("\nWithin the 10,000 calls: the first 1,000 and all of them, µs per call, median and 99th percentile"
          " of the 100-call batches (median of the runs):")
    for name in names:
        for count in (1000, 10000):
            per_batch = [[ms * 1000 for ms in r[name][0]["batches"][:count // (calls // batches)]] for r in rows]
            median = statistics.median(statistics.median(b) for b in per_batch)
            p99 = statistics.median(percentile(b, 0.99) for b in per_batch)
            print(f"  {name:30} {count:>6,} calls  median {median:6.1f}  p99 {p99:6.1f}")
    print("\n1,000 calls sent at once, ms until all answered (median of the runs):")
    for name in names:
        print(f"  {name:30} {statistics.median(r[name][0]['at_once_ms'] for r in rows):8.1f}")
    print("\nTwo runs of 100,000 calls, each followed by 10 s to settle: Pss_Anon growth, MiB, of the tree"
          " and of its web process (median of the runs):")
    for name in names:
        for since, until in (("settled", "long-1"), ("long-1", "long-2")):
            tree = statistics.median(growth_mib(r[name][1], "Pss_Anon", None, since, until) for r in rows)
            web = statistics.median(growth_mib(r[name][1], "Pss_Anon", "WebKitWebProcess", since, until) for r in rows)
            print(f"  {name:30} {until:8} tree {tree:+8.2f}  web process {web:+8.2f}")
    heard_s = statistics.median(r[ours][0]["listeners_ms"] for r in rows) / 1000
    listeners_mib = statistics.median(growth_mib(r[ours][1], "Pss", None, "listeners", "heard") for r in rows)
    growth = {field: [growth_mib(r[ours][1], field) for r in rows] for field in ("Pss", "Pss_Anon")}
    print("\nTargets (reported, not enforced):")
    step = 1000 * batches / calls  # one tick of the page's clock, spread over a batch
    print(f"  median per call        {ratio:5.2f} x floor   (at most {TARGETS['ratio']} x; median of the runs;"
          f" medians move in steps of {step:.0f} µs, the means give {mean_ratio:.2f} x)")
    for field, values in growth.items():
        print(f"  {field + ' growth':22} {statistics.median(values):+5.2f} MiB      (within {TARGETS['growth MiB']}"
              f" MiB per 10,000 calls; settled - before, median of the runs; largest {max(values):+.2f})")
    print(f"  2,000 listeners heard  {heard_s:5.2f} s        (within {TARGETS['listeners s']} s; one 2 MiB emit,"
          " median of the runs)")
    print(f"  their tree's Pss       {listeners_mib:+5.1f} MiB     (at most {TARGETS['listeners MiB']} MiB over where"
          " it started)")


if __name__ == "__main__":
    main()
