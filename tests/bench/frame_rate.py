"""Frame rate benchmark: the program in the end-to-end bed under a window manager without a
compositor (where closing menus repaint the window), on a page that redraws a board-sized
canvas every frame. Each run starts with a fresh home and measures exec -> the page's load,
whether the page gets WebGL, and frames per second with a 2D canvas and with WebGL."""

import statistics
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import bed  # noqa: E402  (the bed lives beside the end-to-end tests)

PAGE = Path(__file__).resolve().parent / "frames.html"


def measure(the_bed):
    mark = the_bed.web.mark()
    program = the_bed.start()
    try:
        loaded = the_bed.web.wait_report(mark, page="frames", event="load", timeout=60)
        measured = the_bed.web.wait_report(mark, page="frames", event="measured", timeout=60)
        return loaded["at"] / 1000 - program.started, measured
    finally:
        program.kill()


def summary(values, unit, decimals=0):
    values = [v for v in values if v is not None]
    if not values:
        return "none"
    return (f"{statistics.median(values):.{decimals}f} {unit} "
            f"({min(values):.{decimals}f}-{max(values):.{decimals}f})")


def main():
    parser = bed.bench_arguments(__doc__)
    parser.add_argument("--runs", type=int, default=5, help="measured runs")
    options = parser.parse_args()
    the_bed = bed.bench_bed(options.build.resolve(), "frame-rate")
    try:
        the_bed.web.serve(the_bed.game_url, PAGE.read_bytes())
        the_bed.window_manager()
        measure(the_bed)  # warms the caches up
        samples = [measure(the_bed) for _ in range(options.runs)]
    finally:
        the_bed.close()

    loads, measured = zip(*samples)
    print(f"\nThe program at 1280x800 without a compositor, {options.runs} runs; median (min-max)\n")
    print(f"  exec -> page loaded   {summary([s * 1000 for s in loads], 'ms')}")
    print(f"  WebGL                 {sum(m['webgl'] for m in measured)} of {len(measured)} runs")
    print(f"  2D canvas             {summary([m['fps2d'] for m in measured], 'fps', 1)}")
    print(f"  WebGL canvas          {summary([m['fpsGl'] for m in measured], 'fps', 1)}")


if __name__ == "__main__":
    main()
