"""`make bench`: every benchmark script of bench/ in turn, then every goal any of them missed and
every script that failed. Exits 1 when a goal was missed or a script failed, 0 otherwise."""
import glob
import os
import subprocess
import sys
import tempfile

from _report import MISSED_STATUS, MISSES_FILE_VARIABLE, cores_line

BENCH = os.path.dirname(os.path.abspath(__file__))


def main():
    scripts = sorted(glob.glob(os.path.join(BENCH, "[!_]*.py")))
    print(cores_line(), flush=True)
    failed = []
    with tempfile.TemporaryDirectory() as directory:
        misses_file = os.path.join(directory, "missed")
        open(misses_file, "w").close()
        environment = dict(os.environ, **{MISSES_FILE_VARIABLE: misses_file})
        for script in scripts:
            name = os.path.relpath(script, os.path.dirname(BENCH))
            print(f"\n== {name}", flush=True)
            status = subprocess.run([sys.executable, script], env=environment).returncode
            if status not in (0, MISSED_STATUS):
                failed.append(f"{name} (exit status {status})")
        with open(misses_file, encoding="utf-8") as handle:
            missed = handle.read().splitlines()
    print(f"\n== summary: {len(scripts)} scripts, {len(missed)} goal(s) missed, {len(failed)} failed")
    for line in missed:
        print(f"  MISSED {line}")
    for line in failed:
        print(f"  FAILED {line}")
    sys.exit(1 if missed or failed else 0)


if __name__ == "__main__":
    main()
