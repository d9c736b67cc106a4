"""canonicalize_locale and locale_direction: strict identifiers, CLDR aliases, writing direction."""
import json
import os
import pathlib
import subprocess
import sys

import pytest

import locale_entry_points
from nelvo_core._native import i18n

TESTS = pathlib.Path(__file__).resolve().parent
canonicalize_locale = i18n.canonicalize_locale
locale_direction = i18n.locale_direction

LEFT_TO_RIGHT_SCRIPTS = [
    "Aghb", "Ahom", "Armn", "Bali", "Bamu", "Bass", "Batk", "Beng", "Berf", "Bhks", "Bopo", "Brah", "Bugi",
    "Buhd", "Cakm", "Cans", "Cari", "Cham", "Cher", "Copt", "Cpmn", "Cyrl", "Deva", "Diak", "Dogr", "Dsrt",
    "Dupl", "Egyp", "Elba", "Ethi", "Geor", "Glag", "Gong", "Gonm", "Goth", "Gran", "Grek", "Gujr", "Gukh",
    "Guru", "Hanb", "Hang", "Hani", "Hano", "Hans", "Hant", "Hira", "Hluw", "Hmng", "Hmnp", "Ital", "Jamo",
    "Java", "Jpan", "Kali", "Kana", "Kawi", "Khmr", "Khoj", "Kits", "Knda", "Kore", "Krai", "Kthi", "Lana",
    "Laoo", "Latn", "Lepc", "Limb", "Lina", "Linb", "Lisu", "Lyci", "Mahj", "Maka", "Marc", "Medf", "Mlym",
    "Modi", "Mong", "Mroo", "Mtei", "Mult", "Mymr", "Nagm", "Nand", "Newa", "Nshu", "Ogam", "Olck", "Onao",
    "Orya", "Osge", "Osma", "Pauc", "Perm", "Phag", "Plrd", "Rjng", "Runr", "Saur", "Sgnw", "Shaw", "Shrd",
    "Sidd", "Sind", "Sinh", "Sora", "Soyo", "Sund", "Sunu", "Sylo", "Tagb", "Takr", "Tale", "Talu", "Taml",
    "Tang", "Tavt", "Tayo", "Telu", "Tfng", "Tglg", "Thai", "Tibt", "Tirh", "Tnsa", "Todr", "Tols", "Toto",
    "Tutg", "Ugar", "Vaii", "Vith", "Wara", "Wcho", "Xpeo", "Xsux", "Yiii", "Zanb"
]

RIGHT_TO_LEFT_SCRIPTS = [
    "Adlm", "Arab", "Armi", "Avst", "Chrs", "Cprt", "Elym", "Gara", "Hatr", "Hebr", "Hung", "Khar", "Lydi",
    "Mand", "Mani", "Mend", "Merc", "Mero", "Narb", "Nbat", "Nkoo", "Orkh", "Ougr", "Palm", "Phli", "Phlp",
    "Phnx", "Prti", "Rohg", "Samr", "Sarb", "Sidt", "Sogd", "Sogo", "Syrc", "Thaa", "Yezi"
]


@pytest.mark.parametrize("value, expected", [
    ("EN-us", "en-US"),
    ("iw", "he"),
    ("sh", "sr-Latn"),
    ("und-SU", "und-RU"),
    ("en-u-nu-latn-ca-gregory", "en-u-ca-gregory-nu-latn"),
    ("und", "und"),
    ("ZH-hant-tw", "zh-Hant-TW"),
    ("cmn", "zh"),
    ("en-US-posix", "en-US-u-va-posix"),
    ("en-u-ca-true", "en-u-ca"),
    ("de-419", "de-419"),
    ("en-t-de-h0-hybrid", "en-t-de-h0-hybrid"),
    ("en-t-iw-heploc-m0-ungegn", "en-t-he-alalc97-m0-ungegn"),
    ("en-t-it-abcde0", "en-t-it-abcde0"),
    ("en-t-it-latn-abcd0e", "en-t-it-latn-abcd0e"),
    ("en-a-bbb-x-private", "en-a-bbb-x-private"),
    ("abcdefgh", "abcdefgh"),
    # an extension whose whole value is "true" or "yes" keeps it
    ("en-x-true", "en-x-true"),
    ("EN-A-TRUE", "en-a-true"),
    ("en-t-yes", "en-t-yes"),
    ("en-z-true-a-yes", "en-a-yes-z-true"),
    ("en-u-ca-gregory-x-true", "en-u-ca-gregory-x-true"),
    ("en-a-true-x-t-yes", "en-a-true-x-t-yes"),
    # ICU sorts transformed-content fields before replacing their value aliases; the form settles
    ("en-t-d0-name-d0-digit", "en-t-d0-charname-d0-digit"),
    ("en-t-d0-digit-d0-charname", "en-t-d0-charname-d0-digit"),
    ("en-t-m0-names-m0-ooooo", "en-t-m0-ooooo-m0-prprname"),
    ("en-t-h0-hybrid-d0-name", "en-t-d0-charname-h0-hybrid"),
])
def test_canonical_forms(value, expected):
    assert canonicalize_locale(value) == expected
    assert canonicalize_locale(value=expected) == expected


@pytest.mark.parametrize("value, reason", [
    ("en_US", "The given language subtag is invalid"),
    ("root", "The given language subtag is invalid"),
    ("i-klingon", "The given language subtag is invalid"),
    ("x-private", "The given language subtag is invalid"),
    ("a\"b", "The given language subtag is invalid"),
    (" en", "The given language subtag is invalid"),
    ("en-", "Invalid subtag"),
    ("en--US", "Invalid subtag"),
    ("zh-min-nan", "Invalid subtag"),
    ("en-US-Latn", "Invalid subtag"),
    ("sl-rozaj-ROZAJ", "Invalid subtag"),
    ("en-u", "Invalid extension"),
    ("en-u-a1-abc", "Invalid extension"),
    ("en-t-h0", "Invalid extension"),
    # ICU loses subtags of these transformed-content languages, or changes them again
    ("en-t-it-fonipa-abcd0e", 'Invalid extension: ICU cannot keep its subtag "abcd0e"'),
    ("ro-t-va-posix", 'Invalid extension: ICU cannot keep its subtag "posix"'),
    ("en-t-rt-lojban-undh0d", 'Invalid extension: ICU cannot keep its subtag "undh0d"'),
    ("en-t-ru-petr1708", 'Invalid extension: ICU cannot keep its subtag "petr1708"'),
    ("en-t-ru-petr1708-h0-hybrid", 'Invalid extension: ICU cannot keep its subtag "petr1708"'),
    ("en-x", "Invalid extension"),
    ("en-a-b", "Invalid extension"),
    ("en-u-ca-gregory-u-nu-latn", "Duplicated extension"),
    ("en-a-bb-A-cc", "Duplicated extension"),
    ("en\tUS", "The given language subtag is invalid"),
    ("\u00e9n", "The given language subtag is invalid"),
])
def test_ill_formed_identifiers(value, reason):
    quoted = '"' + value.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t") + '"'
    for function in (canonicalize_locale, locale_direction):
        with pytest.raises(ValueError) as info:
            function(value)
        assert str(info.value) == f"invalid Unicode locale identifier {quoted}: {reason}"


def test_empty_text_has_its_own_message():
    for function in (canonicalize_locale, locale_direction):
        with pytest.raises(ValueError) as info:
            function("")
        assert str(info.value) == "locale must not be empty"


@pytest.mark.parametrize("call, exception, message", [
    (lambda: canonicalize_locale(1), TypeError, "argument 'value': 'int' object cannot be cast as 'str'"),
    (lambda: locale_direction(None), TypeError, "argument 'value': 'NoneType' object cannot be cast as 'str'"),
    (lambda: canonicalize_locale(), TypeError, "canonicalize_locale() missing 1 required positional argument: 'value'"),
    (lambda: locale_direction("en", "US"), TypeError, "locale_direction() takes 1 positional arguments but 2 were given"),
])
def test_argument_errors(call, exception, message):
    with pytest.raises(exception) as info:
        call()
    assert str(info.value) == message


def test_lone_surrogate_is_refused_by_the_interpreter():
    with pytest.raises(UnicodeEncodeError):
        canonicalize_locale("en-\ud800")


def test_str_subclass_is_accepted():
    class Tag(str):
        pass
    assert canonicalize_locale(Tag("EN")) == "en"


@pytest.mark.parametrize("value, expected", [
    ("ar", "rtl"),
    ("he", "rtl"),
    ("iw", "rtl"),  # judged by its canonical form
    ("en-US", "ltr"),
    ("sr-Latn", "ltr"),
    ("az-Arab", "rtl"),  # the explicit script wins
    ("az-IQ", "rtl"),  # (language, region) before the language alone
    ("az", "ltr"),
    ("und", None),
    ("und-EG", "rtl"),  # from the region
    ("und-Zyyy", None),  # a script in neither list
    ("en-Zyyy", None),  # the explicit script stops the search
    ("qaa", None),  # a language the likely-subtags data does not know
    ("qaa-IL", "rtl"),  # an unknown pair falls through to the region
    ("ckb-IR", "rtl"),
    ("pa-PK", "rtl"),
    ("pa", "ltr"),
])
def test_direction(value, expected):
    assert locale_direction(value) == expected


@pytest.mark.parametrize("script", LEFT_TO_RIGHT_SCRIPTS)
def test_every_left_to_right_script(script):
    assert locale_direction("und-" + script) == "ltr"
    assert locale_direction("ar-" + script.upper()) == "ltr"


@pytest.mark.parametrize("script", RIGHT_TO_LEFT_SCRIPTS)
def test_every_right_to_left_script(script):
    assert locale_direction("und-" + script) == "rtl"
    assert locale_direction("en-" + script.lower() + "-US") == "rtl"


@pytest.mark.parametrize("script", ["Zyyy", "Zinh", "Zzzz", "Brai", "Qaaa", "Qabx", "Abcd"])
def test_scripts_without_a_direction(script):
    assert locale_direction("en-" + script) is None


@pytest.mark.parametrize("locale, code, message", [
    ("en-t-d0-charname-d0-digit", None, None),
    ("en-t-m0-ooooo-m0-prprname", None, None),
    ("en-t-d0-name-d0-digit", "I18N_LOCALE_NONCANONICAL",
     'active_locales must use canonical locale "en-t-d0-charname-d0-digit", got "en-t-d0-name-d0-digit"'),
    ("en-t-d0-digit-d0-charname", "I18N_LOCALE_NONCANONICAL",
     'active_locales must use canonical locale "en-t-d0-charname-d0-digit", got "en-t-d0-digit-d0-charname"'),
    ("en-t-ru-petr1708", "I18N_LOCALE_INVALID",
     'active_locales contains invalid locale "en-t-ru-petr1708": Invalid extension: ICU cannot keep its subtag '
     '"petr1708"'),
])
def test_the_compiler_takes_the_canonical_form_of_transformed_content(locale, code, message):
    request = json.dumps({"schema_version": 1, "active_locales": [locale], "packages": [], "catalogs": []})
    if code is None:
        manifest = json.loads(i18n.CatalogCompiler().compile(request).artifact_json())["manifest"]
        assert list(manifest) == [locale] and canonicalize_locale(locale) == locale
        return
    with pytest.raises(i18n.I18nCompileError) as info:
        i18n.CatalogCompiler().compile(request)
    assert (info.value.code, json.loads(info.value.diagnostic_json)["message"]) == (code, message)


def test_canonical_forms_are_fixed_points_of_icu_locales():
    icu = pytest.importorskip("icu")
    tags = [locale.toLanguageTag() for locale in icu.Locale.getAvailableLocales().values()]
    assert len(tags) > 500
    for tag in tags:
        canonical = canonicalize_locale(tag)
        assert canonicalize_locale(canonical) == canonical, tag


def test_results_do_not_depend_on_the_process_language():
    values = ["EN-us", "xx", "und-EG", "de-DE-u-nu-arab", "qaa", "iw"]
    expected = [(canonicalize_locale(v), locale_direction(v)) for v in values]
    script = (
        "from nelvo_core._native import i18n\n"
        f"print([(i18n.canonicalize_locale(v), i18n.locale_direction(v)) for v in {values!r}])"
    )
    env = dict(os.environ, LANG="de_DE.UTF-8", LC_ALL="ar_EG.UTF-8", LANGUAGE="de")
    output = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, check=True)
    assert output.stdout.strip() == repr(expected)


# Distinct five-letter variants: "vaaaa", "vaaab", ...
VARIANTS = ["v" + a + b + c + d for a in "abcdefghij" for b in "abcdefghij" for c in "abcdefghij" for d in "abcdefghij"]


def run_of(count, start=0):
    return "-".join(VARIANTS[start:start + count])


def run_of_length(length, start=0):
    """Distinct variants of five to eight letters, `length` characters joined by "-"."""
    count = (length + 9) // 9
    sizes = [5] * count
    for i in range(length - (count - 1) - 5 * count):
        sizes[i % count] += 1
    return "-".join(variant + "abc"[:size - 5] for variant, size in zip(VARIANTS[start:], sizes))


def name_too_long(first, length):
    return (f'Invalid subtag: ICU cannot keep its subtag "{first}": its language, script, region and variants come '
            f"to {length} characters in ICU's name, ICU keeps 156")


def extensions_too_long(singleton, length):
    return (f'Invalid extension: ICU cannot keep its subtag "{singleton}": with its extensions ICU\'s name comes to '
            f"{length} characters, ICU keeps 156")


# ICU holds a locale's name (language_Script_REGION_VARIANTS@keywords) in buffers of 157 bytes: its
# plural-rules loader copies the name without keywords there unchecked (an abort), its other
# loaders refuse a longer one. Such a tag is refused, naming a subtag as written, never shortened.
@pytest.mark.parametrize("tag, reason", [
    ("en-" + "-".join("v%07d" % i for i in range(16)) + "-abcde-1yyy", name_too_long("v0000000", 158)),
    ("en-" + run_of_length(153), name_too_long(run_of_length(153).split("-")[0], 157)),
    ("kum-EU-" + run_of_length(150), name_too_long(run_of_length(150).split("-")[0], 157)),
    ("zh-Hant-TW-" + run_of_length(146), name_too_long(run_of_length(146).split("-")[0], 157)),
    ("en-" + run_of(27), name_too_long("vaaaa", 165)),
    ("en-" + run_of(1000), name_too_long("vaaaa", 6003)),
    ("en-Latn-US-" + run_of(27), name_too_long("vaaaa", 172)),
    ("en-" + run_of(27) + "-u-ca-gregory-x-" + run_of(3), name_too_long("vaaaa", 165)),
    # Aliases lengthen the name past what ICU keeps; the refusal names what was written.
    ("en-heploc-" + run_of_length(145), name_too_long("heploc", 157)),  # "alalc97"
    ("sh-" + run_of_length(148), name_too_long(run_of_length(148).split("-")[0], 157)),  # "sr_Latn"
    # The formatters hand ICU the name as written, which must fit too.
    ("el-polytoni-" + run_of_length(144), name_too_long("polytoni", 157)),
    # 157 characters of variants as written, 156 as ICU writes them ("polyton"): a name of 160.
    ("el-polytoni-" + "-".join("v%07d" % i for i in range(16)) + "-1234", name_too_long("polytoni", 161)),
    ("en-heploc-" + run_of(25), name_too_long("heploc", 160)),
    # Extensions are keywords of the name.
    ("en-" + run_of_length(140) + "-u-ca-gregory", extensions_too_long("u", 163)),
    ("en-x-" + run_of(1000), extensions_too_long("x", 6004)),
    ("en-a-" + run_of(1000), extensions_too_long("a", 6004)),
    ("en-" + run_of(20) + "-a-" + run_of(30) + "-x-" + run_of(30), extensions_too_long("a", 487)),
    ("en-t-ru-" + run_of(27), extensions_too_long("t", 169)),
    ("en-t-ru-" + run_of(1000), extensions_too_long("t", 6007)),
    ("en-t-ru-" + run_of(27) + "-h0-hybrid", extensions_too_long("t", 179)),
    ("en-" + run_of(3) + "-t-ru-cyrl-" + run_of(27, 100), extensions_too_long("t", 193)),
    ("en-t-" + run_of(100), extensions_too_long("t", 604)),
    # ICU sets the -t- extension through a keyword buffer of 96 bytes when it canonicalises it.
    ("en-t-ru-" + run_of(16), 'Invalid extension: ICU cannot keep its subtag "ru": its -t- extension runs to 98 '
                              'characters, ICU keeps 95'),
], ids=lambda value: value[:24] if "-" in value[:12] else "")
def test_names_icu_cannot_keep_are_refused(tag, reason):
    with pytest.raises(ValueError) as info:
        canonicalize_locale(tag)
    assert str(info.value) == f'invalid Unicode locale identifier "{tag}": {reason}'


# The longest names ICU keeps, and the tags they canonicalise to.
@pytest.mark.parametrize("tag, canonical", [
    ("en-" + run_of_length(152), None),
    ("kum-EU-" + run_of_length(149), None),
    ("zh-Hant-TW-" + run_of_length(145), None),
    ("en-Latn-US-" + run_of(24), None),
    ("en-" + run_of_length(139) + "-u-nu-latn", None),
    ("en-t-ru-" + run_of(15), None),
    ("en-x-" + run_of(25), None),
    ("en-a-" + run_of(10) + "-x-" + run_of(10), None),
    # ICU writes "polyton" and "sr_Latn", "alalc97": the name counts as ICU writes it
    ("el-polytoni-" + run_of_length(143), "el-polyton-" + run_of_length(143)),
    ("sh-" + run_of_length(147), "sr-Latn-" + run_of_length(147)),
    ("en-heploc-" + run_of_length(144), "en-alalc97-" + run_of_length(144)),
    ("en-u-" + run_of(1000), ValueError),
    ("en-u-ca-" + run_of(1000), ValueError),
    ("en-t-d0-" + run_of(1000), ValueError),
    ("en-t-ru-" + run_of(16), ValueError),
], ids=lambda value: value[:24] if isinstance(value, str) else "")
def test_long_tags_come_back_whole_or_are_refused(tag, canonical):
    if canonical is ValueError:
        with pytest.raises(ValueError, match="^invalid Unicode locale identifier "):
            canonicalize_locale(tag)
    else:
        assert canonicalize_locale(tag) == (canonical or tag)


# -t- languages ICU cannot keep are refused naming the subtag as written, not ICU's replacement
# ("posix" becomes "u-va-posix", "sh" "sr-latn").
@pytest.mark.parametrize("tag, subtag", [
    ("en-t-en-us-posix", "posix"),
    ("en-t-pa-posix", "posix"),
    ("EN-T-PA-POSIX", "posix"),
    ("en-t-sh-posix", "posix"),
    ("en-t-ru-petr1708", "petr1708"),
    ("en-t-sh-petr1708", "petr1708"),
    ("ro-t-va-posix", "posix"),
    ("it-t-posix-posix", "posix"),  # a language "posix" with a variant "posix": ICU keeps one
])
def test_lost_transformed_subtags_are_named_as_written(tag, subtag):
    with pytest.raises(ValueError) as info:
        canonicalize_locale(tag)
    assert str(info.value).endswith(f'Invalid extension: ICU cannot keep its subtag "{subtag}"')
    assert subtag in tag.lower().split("-")


# Every function that reads a locale takes exactly the tags canonicalize_locale takes (the
# compiler their canonical forms), and refuses the others for the same reason. A function that
# takes a tag may still fail for what the tag asks (times are not read in every locale), never
# because ICU could not build its data.
def expected_outcome(tag):
    try:
        canonicalize_locale(tag)
        return "accepted", None
    except ValueError as error:
        return "refused", str(error).split(": ", 1)[1]


def check_outcomes(tag, outcomes):
    refused = expected_outcome(tag)[0] == "refused"
    assert {name: outcome == "refused" for name, outcome in outcomes.items()} == dict.fromkeys(outcomes, refused), tag
    assert "I18N_FORMAT_DATA" not in outcomes.values(), tag


MANY_KEYWORDS = "en-u-ca-gregory-co-phonebk-nu-latn-hc-h23-ms-metric-kb-true-ks-level1-em-emoji-tz-usnyc-rg-uszzzz"


@pytest.fixture(scope="module")
def formatting_catalog():
    return locale_entry_points.formatting_catalog()


@pytest.mark.parametrize("tag", [
    "en", "EN-us", "iw", "sh", "de-419-u-nu-arab", "en-t-ja-heploc-posix", "en-t-d0-name-d0-digit",
    "en-t-en-us-posix", "en-t-ru-petr1708", "en-t-pa-posix", "en_US", "en-u", "en-t-ru-" + run_of(16),
    "en-" + run_of_length(140) + "-u-ca-gregory", "en-x-" + run_of(1000), "en-a-" + run_of(10) + "-x-" + run_of(10),
    # ICU's names of 151 and 161 characters: the formatters could build nothing for the second
    MANY_KEYWORDS[:-len("-rg-uszzzz")], MANY_KEYWORDS,
], ids=lambda tag: tag[:24])
def test_every_entry_point_takes_the_tags_canonicalize_locale_takes(formatting_catalog, tag):
    reason = expected_outcome(tag)[1]
    check_outcomes(tag, {name: locale_entry_points.outcome(name, formatting_catalog, tag)
                         for name in locale_entry_points.ENTRY_POINTS})
    if reason is not None:
        with pytest.raises(i18n.I18nCompileError) as info:
            formatting_catalog.format_number(tag, "plain", "1")
        assert info.value.code == "I18N_FORMAT_LOCALE" and str(info.value).endswith(reason)
        with pytest.raises(ValueError) as info:
            i18n.TextCatalog(tag, "m = M", "o")
        assert str(info.value) == f'invalid Fluent locale "{tag}": {reason}'


# ICU's date-time pattern generator, which every time formatter starts from, reads the values of
# -u-hc- and -u-rg- into buffers of 8 bytes and fails on a longer one. Such a value (of several
# subtags: CLDR's values are single subtags, which always fit) is refused everywhere, naming the
# subtag that carries it past them as written.
@pytest.mark.parametrize("tag, subtag, length", [
    ("en-u-hc-h23-abcde", "abcde", 9),
    ("en-u-hc-h23-abcdefgh", "abcdefgh", 12),
    ("EN-U-HC-H23-ABCDEFGH", "ABCDEFGH", 12),
    ("en-u-hc-h23-abcdefgh-hc-h12", "abcdefgh", 12),
    ("en-u-hc-h23-h23-h23", "h23", 11),
    ("en-u-rg-uszzzz-abc", "abc", 10),
    ("en-u-rg-abcd-abcd", "abcd", 9),
    ("de-AT-u-ca-gregory-rg-uszzzz-abc-x-abc", "abc", 10),
    ("en-u-rg-uszzzz-" + run_of(12), "vaaaa", 78),
], ids=lambda value: value[:24] if isinstance(value, str) else None)
def test_keyword_values_past_the_pattern_generators_buffers_are_refused(formatting_catalog, tag, subtag, length):
    key = "hc" if "-hc-" in tag.lower() else "rg"
    reason = (f'Invalid extension: ICU cannot keep its subtag "{subtag}": its -u-{key}- value runs to {length} '
              f"characters, ICU keeps 8")
    with pytest.raises(ValueError) as info:
        canonicalize_locale(tag)
    assert str(info.value) == f'invalid Unicode locale identifier "{tag}": {reason}'
    outcomes = {name: locale_entry_points.outcome(name, formatting_catalog, tag)
                for name in locale_entry_points.ENTRY_POINTS}
    assert outcomes == dict.fromkeys(outcomes, "refused")
    with pytest.raises(i18n.I18nCompileError) as info:
        formatting_catalog.format_time(tag, "medium", 0, 5, 0, 0)
    assert info.value.code == "I18N_FORMAT_LOCALE" and str(info.value).endswith(reason)


# Values the generator reads keep working, and keep their effect on the hour.
@pytest.mark.parametrize("tag, time", [
    ("en", "12:05:00\u202fAM"),
    ("en-u-hc-h23", "00:05:00"),
    ("en-u-hc-h11", "0:05:00\u202fAM"),
    ("en-u-hc-h24", "24:05:00"),
    ("en-US-u-rg-gbzzzz", "00:05:00"),
    ("en-u-hc-h23-abcd", "12:05:00\u202fAM"),  # 8 characters, no hour cycle
    ("en-u-hc-abcdefgh", "12:05:00\u202fAM"),
    ("en-u-rg-abcdefgh", "00:05:00"),
    ("en-u-ca-gregory-hc-h23-rg-uszzzz", "00:05:00"),
])
def test_keyword_values_the_pattern_generator_reads_keep_their_effect(formatting_catalog, tag, time):
    assert canonicalize_locale(tag) == tag
    assert formatting_catalog.format_time(tag, "medium", 0, 5, 0, 0) == time
    check_outcomes(tag, {name: locale_entry_points.outcome(name, formatting_catalog, tag)
                         for name in locale_entry_points.ENTRY_POINTS})


def test_format_methods_refuse_what_the_compiler_refuses(formatting_catalog):
    for tag in ("en-t-en-us-posix", "en-t-ru-petr1708"):
        with pytest.raises(i18n.I18nCompileError) as info:
            formatting_catalog.format_number(tag, "plain", "1234.5")
        assert info.value.code == "I18N_FORMAT_LOCALE"
        with pytest.raises(i18n.I18nCompileError) as info:
            formatting_catalog.format_date(tag, "medium", 2023, 7, 4)
        assert info.value.code == "I18N_FORMAT_LOCALE"


# Near the longest name ICU keeps, in a child process (ICU's plural-rules loader aborted on longer
# names): every function takes the tags canonicalize_locale takes and ends cleanly.
EVERY_ENTRY_POINT = """
import json, sys
sys.path.insert(0, {tests!r})
import locale_entry_points as entry
catalog = entry.formatting_catalog()
for tag in {tags!r}:
    print(json.dumps({{name: entry.outcome(name, catalog, tag) for name in entry.ENTRY_POINTS}}), flush=True)
"""


def outcomes_in_a_child(tags):
    child = subprocess.run([sys.executable, "-c", EVERY_ENTRY_POINT.format(tests=str(TESTS), tags=tags)],
                           capture_output=True, text=True)
    assert (child.returncode, child.stderr) == (0, "")
    return [json.loads(line) for line in child.stdout.splitlines()]


@pytest.mark.parametrize("prefix, longest", [("en-", 152), ("kum-EU-", 149), ("zh-Hant-TW-", 145)])
def test_tags_near_the_longest_name_end_cleanly(prefix, longest):
    tags = [prefix + run_of_length(length, start) for length in range(140, 157) for start in (0, 500)]
    for tag, outcomes in zip(tags, outcomes_in_a_child(tags), strict=True):
        assert expected_outcome(tag)[0] == ("accepted" if len(tag) - len(prefix) <= longest else "refused"), tag
        check_outcomes(tag, outcomes)


def test_aliased_names_end_cleanly():
    tags = ["en-" + "-".join("v%07d" % i for i in range(16)) + "-abcde-1yyy",
            "el-polytoni-" + run_of_length(143), "el-polytoni-" + run_of_length(144),
            "en-heploc-" + run_of_length(144), "en-heploc-" + run_of_length(145),
            "sh-" + run_of_length(147), "sh-" + run_of_length(148), "en-" + run_of_length(139) + "-u-nu-latn"]
    for tag, outcomes in zip(tags, outcomes_in_a_child(tags), strict=True):
        check_outcomes(tag, outcomes)
