"""`make js-test262`: the `ok` of the JavaScript analyses against V8 over test262's `test/language`.

Usage: test262.py TEST262_DIR [--list FILE]

Every test that applies to a strict module body (test262_suite.py says which and how it is read)
is analysed by the module on PYTHONPATH and judged by V8 on exactly the same text. A feature V8
cannot read (most of its tests that should parse are refused) is left out with all its tests and
listed. The table counts agreement per directory; --list writes every disagreement as JSON lines
(path, mode, V8's verdict, ours) for whoever mends them.
"""
import argparse
import collections
import subprocess

import test262_suite
import v8_judge

from nelvo_core._native import template_parser

# A feature is one V8 cannot read when it refuses at least this share of the feature's tests that
# should parse; the features of syntax still being proposed fall far above it, the others far below.
UNREADABLE_SHARE = 0.8
VALID_REFUSED = "valid refused"
INVALID_ACCEPTED = "invalid accepted"


def ours_ok(test):
    if test.mode == "module":
        return template_parser.analyze_component_source(test.source)[0]
    return template_parser.analyze_browser_source(test.source, "statement")[0]


def unreadable_features(tests, verdicts):
    """{feature: (refused, should parse)} for the features V8 cannot read."""
    counts = collections.defaultdict(lambda: [0, 0])
    for test, verdict in zip(tests, verdicts):
        if test.expected_to_parse:
            for feature in test.features:
                counts[feature][1] += 1
                counts[feature][0] += verdict is not True
    return {feature: tuple(count) for feature, count in sorted(counts.items())
            if count[0] >= UNREADABLE_SHARE * count[1] and count[0] > 0}


def suite_commit(test262_dir):
    found = subprocess.run(["git", "-C", test262_dir, "rev-parse", "--short=12", "HEAD"], capture_output=True,
                           text=True)
    return found.stdout.strip() if found.returncode == 0 else "unknown commit"


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("test262_dir")
    arguments.add_argument("--list", help="write every disagreement to this file, one JSON line each")
    options = arguments.parse_args()

    tests, left_out = test262_suite.read_suite(options.test262_dir)
    verdicts = v8_judge.verdicts([test.text for test in tests])
    unreadable = unreadable_features(tests, verdicts)
    gave_up = []
    rows = collections.defaultdict(collections.Counter)
    disagreements = []
    applicable = collections.Counter()
    for test, verdict in zip(tests, verdicts):
        if test.features & unreadable.keys():
            continue
        if verdict is None:
            gave_up.append(test.path)
            continue
        applicable[test.mode] += 1
        row = rows[test262_suite.test_class(test.path)]
        ours = ours_ok(test)
        if ours == (verdict is True):
            row["agree"] += 1
            continue
        kind = VALID_REFUSED if verdict is True else INVALID_ACCEPTED
        row[kind] += 1
        disagreements.append({"path": test.path, "mode": test.mode, "kind": kind, "v8": verdict, "ours": ours})

    print(f"test262 {suite_commit(options.test262_dir)}: test/language of {options.test262_dir}")
    print("left out:")
    for reason, paths in left_out.items():
        if paths:
            print(f"  {len(paths):6,} {reason}")
    for feature, (refused, should_parse) in unreadable.items():
        left = sum(1 for test in tests if feature in test.features)
        print(f"  {left:6,} feature {feature} (V8 refuses {refused} of its {should_parse} tests that should parse)")
    if gave_up:
        print(f"  {len(gave_up):6,} V8 gave up (stack): {', '.join(gave_up[:5])}")
    total = sum(applicable.values())
    kinds = collections.Counter(entry["kind"] for entry in disagreements)
    classes = sum(1 for row in rows.values() for kind in (VALID_REFUSED, INVALID_ACCEPTED) if row[kind])
    print(f"applicable: {total:,} ({applicable['module']:,} modules, {applicable['statement']:,} statement lists)")
    print(f"agree {total - len(disagreements):,}, disagree {len(disagreements):,} "
          f"({kinds[VALID_REFUSED]} {VALID_REFUSED}, {kinds[INVALID_ACCEPTED]} {INVALID_ACCEPTED}) in {classes} classes")
    if disagreements:
        print(f"\n{'class (directory)':48} {'agree':>7} {VALID_REFUSED:>14} {INVALID_ACCEPTED:>17}")
        for name, row in sorted(rows.items()):
            if row[VALID_REFUSED] or row[INVALID_ACCEPTED]:
                print(f"{name:48} {row['agree']:7} {row[VALID_REFUSED]:14} {row[INVALID_ACCEPTED]:17}")
    if options.list:
        test262_suite.write_json_lines(options.list, disagreements)
    raise SystemExit(1 if disagreements else 0)


if __name__ == "__main__":
    main()
