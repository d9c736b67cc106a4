"""Dev only: tags whose variants bring ICU's name of the locale near the ULOC_FULLNAME_CAPACITY
buffers its loaders copy it into, through every function that reads a locale, in child processes.

For each prefix and each length of the variant run in --lengths (several runs of each length), a
child takes the tag through canonicalize_locale and then every entry point of
tests/python/locale_entry_points.py. Prints, per prefix, the longest run canonicalize_locale
accepts, the counts of accepted and refused tags, the tags an entry point takes unlike
canonicalize_locale, and every tag that ended its child (a crash); exits 1 on any of the last two.

    PYTHONPATH=python /usr/bin/python3 tools/locale-tags/long_names.py
"""
import argparse
import json
import os
import pathlib
import random
import subprocess
import sys

PREFIXES = ["en-", "kum-EU-", "zh-Hant-TW-", "sh-", "el-polytoni-", "en-heploc-"]
TESTS = pathlib.Path(__file__).resolve().parents[2] / "tests" / "python"

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from locale_tags import long_variant_run  # noqa: E402

CHILD = """
import json, sys
sys.path.insert(0, {tests!r})
import locale_entry_points as entry
catalog = entry.formatting_catalog()
for line in sys.stdin:
    tag = json.loads(line)
    print("start", flush=True)
    outcomes = {{name: entry.outcome(name, catalog, tag) for name in entry.ENTRY_POINTS}}
    print("done", json.dumps(outcomes), flush=True)
"""


def run_children(tags):
    """Outcomes per tag; None for a tag whose child ended before it finished."""
    results = []
    while len(results) < len(tags):
        pending = tags[len(results):]
        child = subprocess.run([sys.executable, "-c", CHILD.format(tests=str(TESTS))], capture_output=True,
                               text=True, input="".join(json.dumps(tag) + "\n" for tag in pending),
                               env=dict(os.environ))
        lines = child.stdout.splitlines()
        results += [json.loads(line[5:]) for line in lines if line.startswith("done ")]
        if child.returncode != 0:
            results.append(None)  # the tag it had started
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lengths", default="130-170", help="variant-run lengths, low-high")
    parser.add_argument("--runs", type=int, default=5, help="runs of each length")
    parser.add_argument("--seed", type=int, default=1)
    arguments = parser.parse_args()
    low, high = map(int, arguments.lengths.split("-"))
    rng = random.Random(arguments.seed)
    bad = 0
    for prefix in PREFIXES:
        tags = [prefix + long_variant_run(rng, length) for length in range(low, high + 1) for _ in range(arguments.runs)]
        results = run_children(tags)
        crashed = [tag for tag, result in zip(tags, results) if result is None]
        accepted = [tag for tag, result in zip(tags, results) if result and result["canonicalize_locale"] == "accepted"]
        unlike = [(tag, name, outcome) for tag, result in zip(tags, results) if result
                  for name, outcome in result.items()
                  if (outcome == "refused") != (result["canonicalize_locale"] == "refused")]
        longest = max((len(tag) - len(prefix) for tag in accepted), default=None)
        shortest_crash = min((len(tag) - len(prefix) for tag in crashed), default=None)
        print(f"{prefix!r}: tags {len(tags)}, accepted {len(accepted)}, longest accepted run {longest}, "
              f"crashes {len(crashed)} (shortest run {shortest_crash}), "
              f"entry points unlike canonicalize_locale {len(unlike)}")
        for tag in crashed:
            print(f"  crash: {tag!r}")
        for tag, name, outcome in unlike[:10]:
            print(f"  {name} {outcome}: {tag!r}")
        bad += len(crashed) + len(unlike)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
