"""Dev only: random locale tags built from the subtags ICU's alias data acts on, through
canonicalize_locale and the compiler's canonical-locale check.

Every tag canonicalize_locale accepts must have a canonical form that is its own canonical form,
and the compiler must accept a tag exactly when it is that form. Prints the counts and every
failing tag (at most --show of them); exits 1 when any tag fails.

    PYTHONPATH=python /usr/bin/python3 tools/locale-tags/locale_tags.py --count 300000 --seed 1
"""
import argparse
import json
import random
import sys

from nelvo_core._native import i18n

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


def unicode_extension(rng):
    parts = ["u"]
    if rng.random() < 0.2:
        parts.append(random_subtag(rng, 3, 8))
    for key in rng.sample(sorted(UNICODE_FIELDS), rng.randint(1, 3)):
        parts.append(key)
        if rng.random() < 0.9:
            parts.append(rng.choice(UNICODE_FIELDS[key]))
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


def random_tag(rng):
    parts = language_id(rng)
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=300_000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--show", type=int, default=20)
    arguments = parser.parse_args()
    rng = random.Random(arguments.seed)
    accepted = refused = 0
    failures = []
    for _ in range(arguments.count):
        tag = random_tag(rng)
        try:
            canonical = i18n.canonicalize_locale(tag)
        except ValueError:
            refused += 1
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
    print(f"tags: {arguments.count} (seed {arguments.seed}), accepted {accepted}, refused {refused}, "
          f"failures {len(failures)}")
    for tag, reason in failures[:arguments.show]:
        print(f"  {tag!r}: {reason}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
