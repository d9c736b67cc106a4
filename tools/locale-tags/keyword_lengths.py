"""Dev only: every -u- key ICU knows, with values of every length up to the longest name ICU keeps,
through every function that reads a locale.

For each key of locale_tags.UNICODE_FIELDS and each value length from 3 to --longest, a tag
"en-u-<key>-<value>" (a value ICU knows, cut or run on in further subtags of 3-8 random
characters) goes through canonicalize_locale and then every entry point of
tests/python/locale_entry_points.py. Prints, per key, the longest value canonicalize_locale
accepts, then every entry point that takes a tag unlike canonicalize_locale or fails on an accepted
one, with the lengths where it does; exits 1 on any.

    PYTHONPATH=python /usr/bin/python3 tools/locale-tags/keyword_lengths.py
"""
import argparse
import collections
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from locale_tags import UNICODE_FIELDS, locale_entry_points, random_subtag  # noqa: E402


def value_of_length(rng, start, length):
    """`start` cut to `length` characters, or followed by subtags of 3-8 random characters to make
    `length` (`start` cut too where what is left could not be such subtags)."""
    if length <= 8:
        return (start + random_subtag(rng, 8, 8))[:length]
    start = start[:length - 4]
    rest = length - len(start)  # each further subtag takes its "-" and 3-8 characters
    count = -(-rest // 9)
    sizes = [3] * count
    for _ in range(rest - 4 * count):
        sizes[rng.choice([i for i, size in enumerate(sizes) if size < 8])] += 1
    return "-".join([start] + [random_subtag(rng, size, size) for size in sizes])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--longest", type=int, default=150, help="the longest value tried")
    parser.add_argument("--seed", type=int, default=1)
    arguments = parser.parse_args()
    rng = random.Random(arguments.seed)
    catalog = locale_entry_points.formatting_catalog()
    unlike = collections.defaultdict(list)
    tags = 0
    for key, values in sorted(UNICODE_FIELDS.items()):
        longest = None
        for length in range(3, arguments.longest + 1):
            value = value_of_length(rng, values[0], length)
            tag = f"en-u-{key}-{value}"
            tags += 1
            expected = locale_entry_points.outcome("canonicalize_locale", catalog, tag)
            if expected == "accepted":
                longest = length
            for name in locale_entry_points.ENTRY_POINTS:
                got = locale_entry_points.outcome(name, catalog, tag)
                if got != expected:
                    unlike[(key, name, got, expected)].append(length)
        print(f"-u-{key}-: longest value accepted {longest}")
    print(f"tags: {tags}, entry points {len(locale_entry_points.ENTRY_POINTS)}, "
          f"unlike canonicalize_locale {sum(map(len, unlike.values()))}")
    for (key, name, got, expected), lengths in sorted(unlike.items()):
        print(f"  -u-{key}- {name}: {got} where canonicalize_locale is {expected}, value lengths "
              f"{min(lengths)}-{max(lengths)} ({len(lengths)} tags)")
    return 1 if unlike else 0


if __name__ == "__main__":
    sys.exit(main())
