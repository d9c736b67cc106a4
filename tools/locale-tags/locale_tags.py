"""Dev only: random locale tags built from the subtags ICU's alias data acts on, through
canonicalize_locale and the compiler's canonical-locale check, and with --entry-points through every
function that reads a locale. A share of the -u- keyword values runs on in further subtags, to
lengths near and past the 8 characters ICU's date-time pattern generator reads of some keys.

Every tag canonicalize_locale accepts must have a canonical form that is its own canonical form,
and the compiler must accept a tag exactly when it is that form; a refusal that names a subtag ICU
cannot keep must name one the tag has. With --entry-points every other
function must take exactly the tags canonicalize_locale takes (the compiler their canonical forms)
and build its ICU data for each (no I18N_FORMAT_DATA);
a share of the tags (--long-share) then carries a run of variants near the length of ICU's names.
Prints the counts and every failing tag (at most --show of them); exits 1 when any tag fails.

    PYTHONPATH=python /usr/bin/python3 tools/locale-tags/locale_tags.py --count 300000 --seed 1
    PYTHONPATH=python /usr/bin/python3 tools/locale-tags/locale_tags.py --count 100000 --entry-points
"""
import argparse
import collections
import json
import pathlib
import random
import re
import sys

from nelvo_core._native import i18n

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "python"))
import locale_entry_points  # noqa: E402  (the table test_locale.py checks too)

LANGUAGES = ["en", "de", "fr", "it", "ru", "ro", "va", "rt", "und", "iw", "in", "ji", "jw", "mo", "sh", "tl",
             "no", "nb", "cmn", "zh", "yue", "sr", "hy", "art", "aar", "ayr", "sgn", "qaa", "abcdefgh", "zz"]
SCRIPTS = ["Latn", "Cyrl", "Hant", "Hans", "Arab", "Qaaa", "Zzzz", "Zyyy", "Qaai", "Abcd"]
REGIONS = ["US", "GB", "SU", "DD", "YU", "BU", "CS", "AN", "419", "001", "830", "172", "200", "062", "ZZ", "XK",
           "QU", "DE"]
VARIANTS = ["rozaj", "biske", "1994", "posix", "fonipa", "fonupa", "heploc", "hepburn", "lojban", "petr1708",
            "abcd0e", "abcde0", "undh0d", "1606nict", "polytoni", "saaho", "arevela", "arevmda", "aaland",
            "valencia", "scouse", "1901", "1996", "alalc97", "basiceng", "0abc", "a1b2c", "x0abc"]
UNICODE_FIELDS = {
    "ca": ["gregory", "gregorian", "islamicc", "islamic", "ethiopic", "japanese", "true", "yes"],
    "nu": ["latn", "arab", "traditio", "traditional", "foo"],
    "co": ["phonebk", "phonebook", "dict", "direct", "trad"],
    "hc": ["h12", "h23", "h11"],
    "ms": ["imperial", "uksystem", "metric"],
    "rg": ["uszzzz", "gbzzzz", "frcor", "cn11", "zzzz"],
    "sd": ["cn11", "frcor", "usca", "fra", "no23", "cz10a"],
    "va": ["posix"],
    "tz": ["usnyc", "cnckg", "eire", "utc", "aqams"],
    "kb": ["true", "yes", "false", "no"],
    "ks": ["level1", "primary", "quaternary", "quarternary"],
    "em": ["emoji", "text"],
    # ICU's other -u- keys, each with a value it knows
    "cf": ["account", "standard"],
    "cu": ["eur", "usd"],
    "dx": ["thai"],
    "fw": ["mon", "sun"],
    "ka": ["shifted", "noignore"],
    "kc": ["true", "false"],
    "kf": ["upper", "lower"],
    "kh": ["true"],
    "kk": ["true"],
    "kn": ["true"],
    "kr": ["latn", "digit"],
    "kv": ["punct", "space"],
    "lb": ["strict", "loose"],
    "lw": ["normal", "breakall"],
    "mu": ["celsius"],
    "ss": ["standard", "none"],
    "vt": ["abcd"],
}
TRANSFORM_FIELDS = {
    "d0": ["name", "charname", "digit", "accents", "fwidth", "hwidth", "npinyin", "publish", "ascii", "lower",
           "upper", "zzzzz"],
    "m0": ["names", "prprname", "ungegn", "bgn", "alaloc", "betamets", "iesjes", "din", "ooooo", "c11"],
    "s0": ["accents", "ascii", "hex", "npinyin", "publish", "zawgyi"],
    "h0": ["hybrid", "true", "yes"],
    "i0": ["handwrit", "pinyin", "und", "wubi"],
    "k0": ["101key", "android", "azerty", "osx", "und", "windows"],
    "t0": ["und", "true"],
    "x0": ["abc", "true", "yes", "privat1"],
}


def random_subtag(rng, low, high):
    alphabet = "abcdefghijklmnopqrstuvwxyz0123456789"
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(low, high)))


def language_id(rng, languages=LANGUAGES):
    parts = [rng.choice(languages)]
    if rng.random() < 0.3:
        parts.append(rng.choice(SCRIPTS))
    if rng.random() < 0.4:
        parts.append(rng.choice(REGIONS))
    for variant in rng.sample(VARIANTS, rng.choice([0, 0, 1, 1, 2, 3])):
        parts.append(variant)
    return parts


def keyword_value(rng, key):
    """A value of `key`; a share runs on in further subtags, to lengths near and past the buffers
    ICU reads some values into (8 characters) and up to the longest name ICU keeps."""
    value = [rng.choice(UNICODE_FIELDS[key])]
    if rng.random() < 0.25:
        value += [random_subtag(rng, 3, 8) for _ in range(rng.choice([1, 1, 1, 2, 2, 3, 5, 8, 12, 16]))]
    return value


def unicode_extension(rng):
    parts = ["u"]
    if rng.random() < 0.2:
        parts.append(random_subtag(rng, 3, 8))
    for key in rng.sample(sorted(UNICODE_FIELDS), rng.randint(1, 3)):
        parts.append(key)
        if rng.random() < 0.9:
            parts += keyword_value(rng, key)
    if rng.random() < 0.1:  # a key given twice
        key = rng.choice(sorted(UNICODE_FIELDS))
        parts += [key, rng.choice(UNICODE_FIELDS[key])]
    return parts


def transform_extension(rng):
    parts = ["t"]
    if rng.random() < 0.6:
        parts += language_id(rng, LANGUAGES[:-1])
    for _ in range(rng.choice([0, 1, 1, 2, 3, 4]) if len(parts) > 1 else rng.randint(1, 4)):
        key = rng.choice(sorted(TRANSFORM_FIELDS))
        parts.append(key)
        for _ in range(rng.choice([1, 1, 1, 2])):
            parts.append(rng.choice(TRANSFORM_FIELDS[key]) if rng.random() < 0.85 else random_subtag(rng, 3, 8))
    return parts


def other_extension(rng):
    return [rng.choice("abcdefghijklmnopqrsvwyz0123456789")] + [random_subtag(rng, 2, 8)
                                                                for _ in range(rng.randint(1, 2))]


def long_variant_run(rng, length):
    """Distinct variants of 5-8 random characters, `length` characters joined by "-"."""
    count = (length + 9) // 9
    sizes = [5] * count
    for _ in range(length - (count - 1) - 5 * count):
        sizes[rng.choice([i for i, size in enumerate(sizes) if size < 8])] += 1
    variants = []
    while len(variants) < count:
        variant = rng.choice("abcdefghijklmnopqrstuvwxyz") + random_subtag(rng, sizes[len(variants)] - 1,
                                                                           sizes[len(variants)] - 1)
        if variant not in variants:
            variants.append(variant)
    return "-".join(variants)


def random_tag(rng, long_share=0.0):
    parts = language_id(rng)
    if rng.random() < long_share:  # near the longest name ICU keeps, aliased variants included
        parts += [long_variant_run(rng, rng.randint(130, 160))]
    extensions = [builder(rng) for builder, chance in ((unicode_extension, 0.4), (transform_extension, 0.6),
                                                       (other_extension, 0.1)) if rng.random() < chance]
    rng.shuffle(extensions)
    for extension in extensions:
        parts += extension
    if rng.random() < 0.1:
        parts += ["x"] + [random_subtag(rng, 1, 8) for _ in range(rng.randint(1, 2))]
    tag = "-".join(parts)
    if rng.random() < 0.2:
        tag = "".join(c.upper() if rng.random() < 0.5 else c for c in tag)
    return tag


def compiler_accepts(tag):
    request = json.dumps({"schema_version": 1, "active_locales": [tag], "packages": [], "catalogs": []})
    try:
        i18n.CatalogCompiler().compile(request)
        return True
    except i18n.I18nCompileError:
        return False


def entry_point_failures(tags):
    """Tags some function takes or refuses unlike canonicalize_locale or cannot build its ICU data
    for, and the count of each other failure of a function given a tag canonicalize_locale takes."""
    catalog = locale_entry_points.formatting_catalog()
    failures, other = [], collections.Counter()
    for tag in tags:
        expected = locale_entry_points.outcome("canonicalize_locale", catalog, tag)
        for name in locale_entry_points.ENTRY_POINTS:
            got = locale_entry_points.outcome(name, catalog, tag)
            if (got == "refused") != (expected == "refused") or got == "I18N_FORMAT_DATA":
                failures.append((tag, f"{name} {got}, canonicalize_locale {expected}"))
            elif got not in ("accepted", "refused"):
                other[f"{name} {got}"] += 1
    return failures, other


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=300_000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--show", type=int, default=20)
    parser.add_argument("--entry-points", action="store_true", help="check every function that reads a locale")
    parser.add_argument("--long-share", type=float, default=0.05, help="with --entry-points: tags of long variants")
    arguments = parser.parse_args()
    rng = random.Random(arguments.seed)
    if arguments.entry_points:
        tags = [random_tag(rng, arguments.long_share) for _ in range(arguments.count)]
        accepted = sum(locale_entry_points.outcome("canonicalize_locale", None, tag) == "accepted" for tag in tags)
        failures, other = entry_point_failures(tags)
        print(f"tags: {arguments.count} (seed {arguments.seed}), accepted {accepted}, "
              f"refused {arguments.count - accepted}, entry points {len(locale_entry_points.ENTRY_POINTS)}, "
              f"failures {len(failures)}")
        for kind, count in sorted(other.items()):
            print(f"  other failure of an accepted tag: {kind}: {count}")
        for tag, reason in failures[:arguments.show]:
            print(f"  {tag!r}: {reason}")
        return 1 if failures else 0
    accepted = refused = naming = 0
    failures = []
    for _ in range(arguments.count):
        tag = random_tag(rng)
        try:
            canonical = i18n.canonicalize_locale(tag)
        except ValueError as error:
            refused += 1
            named = re.search(r'its subtag "([^"]*)"', str(error))
            if named:
                naming += 1
                if named.group(1).lower() not in tag.lower().split("-"):
                    failures.append((tag, f"the refusal names a subtag not written: {error}"))
            if compiler_accepts(tag):
                failures.append((tag, "refused by canonicalize_locale, accepted by the compiler"))
            continue
        accepted += 1
        try:
            again = i18n.canonicalize_locale(canonical)
        except ValueError as error:
            failures.append((tag, f"canonical form {canonical!r} refused: {error}"))
            continue
        if again != canonical:
            failures.append((tag, f"canonical form {canonical!r} canonicalises to {again!r}"))
        elif not compiler_accepts(canonical):
            failures.append((tag, f"canonical form {canonical!r} refused by the compiler"))
        elif tag != canonical and compiler_accepts(tag):
            failures.append((tag, f"accepted by the compiler, whose canonical form is {canonical!r}"))
    print(f"tags: {arguments.count} (seed {arguments.seed}), accepted {accepted}, refused {refused} "
          f"({naming} naming a subtag ICU cannot keep), failures {len(failures)}")
    for tag, reason in failures[:arguments.show]:
        print(f"  {tag!r}: {reason}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
