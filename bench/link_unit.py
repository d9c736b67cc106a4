"""Package link units: writing one as JSON and reading it back, in MB/s.

The units hold catalogs of generated Fluent (selects, variables, NUMBER calls, term references,
attributes, comments, non-ASCII text) as parsed syntax trees, the way compile_link_unit writes
them; the C++ executable builds, writes and reads them. There is no peer for this format; as a
yardstick, json.loads and json.dumps (CPython's C accelerator) on the same text, which build
and write plain dicts and lists without any of the checks of the unit reader. Goal: at least
100 MB/s each way.
"""
import json
import os
import subprocess
import tempfile

from _report import at_least, figure, run, sizes
from _timing import best_seconds

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "link_unit_bench")
SIZES_MB = sizes([1, 5])
THROUGHPUT = at_least(100, " MB/s")


def main():
    with tempfile.TemporaryDirectory() as directory:
        dump = os.path.join(directory, "unit.json")
        output = subprocess.run([EXECUTABLE, "--dump", dump, *map(str, SIZES_MB)], check=True, capture_output=True,
                                text=True).stdout
        with open(dump, encoding="utf-8") as handle:
            text = handle.read()
    value = json.loads(text)
    loads = best_seconds(lambda: json.loads(text), 5)
    dumps = best_seconds(lambda: json.dumps(value, ensure_ascii=False, separators=(",", ":")), 5)
    print("Link units: write and read back; MB/s (json module on the largest unit as a yardstick)")
    print(f"{'size':>9}  {'write':32} read")
    for line in output.splitlines():
        size, write_ms, read_ms = (float(x) for x in line.split())
        what = f"{size / 1e6:.2f} MB unit"
        print(f"{size / 1e6:7.2f}MB  {figure(size / 1e3 / write_ms, THROUGHPUT, f'{what}, write', digits=0):32} "
              f"{figure(size / 1e3 / read_ms, THROUGHPUT, f'{what}, read', digits=0)}")
    size = len(text.encode())
    print(f"json.dumps {size / 1e6 / dumps:8.0f}   json.loads {size / 1e6 / loads:8.0f}")


if __name__ == "__main__":
    run(main)
