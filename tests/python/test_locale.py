"""canonicalize_locale and locale_direction: strict identifiers, CLDR aliases, writing direction."""
import json
import os
import subprocess
import sys

import pytest

from nelvo_core._native import i18n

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


def too_long(reason, first, length):
    return f'{reason}: ICU cannot keep its subtag "{first}": its variants run to {length} characters, ICU keeps 156'


# ICU writes at most 156 characters of variants and drops the whole run when it is longer; the
# language of a -t- extension goes through the same buffer. Such a tag is refused, never shortened.
@pytest.mark.parametrize("tag, reason", [
    ("en-" + run_of(27), too_long("Invalid subtag", "vaaaa", 161)),
    ("en-" + run_of(1000), too_long("Invalid subtag", "vaaaa", 5999)),
    ("en-Latn-US-" + run_of(27), too_long("Invalid subtag", "vaaaa", 161)),
    ("en-" + run_of(27) + "-u-ca-gregory-x-" + run_of(3), too_long("Invalid subtag", "vaaaa", 161)),
    ("en-t-ru-" + run_of(27), too_long("Invalid extension", "vaaaa", 161)),
    ("en-t-ru-" + run_of(1000), too_long("Invalid extension", "vaaaa", 5999)),
    ("en-t-ru-" + run_of(27) + "-h0-hybrid", too_long("Invalid extension", "vaaaa", 161)),
    ("en-" + run_of(3) + "-t-ru-cyrl-" + run_of(27, 100), too_long("Invalid extension", "vabaa", 161)),
    ("en-t-" + run_of(100), too_long("Invalid extension", "vaaab", 593)),  # "vaaaa" is the language
    # An alias lengthens a run ICU could keep ("heploc" becomes "alalc97") past what it writes.
    ("en-heploc-" + run_of(25), too_long("Invalid subtag", "alalc97", 157)),
], ids=lambda value: value[:24] if value.startswith("en") else "")
def test_variants_icu_cannot_keep_are_refused(tag, reason):
    with pytest.raises(ValueError) as info:
        canonicalize_locale(tag)
    assert str(info.value) == f'invalid Unicode locale identifier "{tag}": {reason}'


# The longest runs ICU keeps, and extensions whose subtags are no variants: whole, or refused.
@pytest.mark.parametrize("tag, canonical", [
    ("en-" + run_of(26), None),
    ("en-Latn-US-" + run_of(26), None),
    ("en-t-ru-" + run_of(15), None),
    ("en-x-" + run_of(1000), None),
    ("en-a-" + run_of(1000), None),
    ("en-" + run_of(20) + "-a-" + run_of(30) + "-x-" + run_of(30), None),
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
        assert canonicalize_locale(tag) == tag


LONG_VARIANTS = "en-" + run_of(27)
LONG_REASON = too_long("Invalid subtag", "vaaaa", 161)


def test_every_locale_entry_point_refuses_variants_icu_cannot_keep():
    request = json.dumps({"schema_version": 1, "active_locales": [LONG_VARIANTS], "packages": [], "catalogs": []})
    with pytest.raises(i18n.I18nCompileError) as info:
        i18n.CatalogCompiler().compile(request)
    assert (info.value.code, json.loads(info.value.diagnostic_json)["message"]) == (
        "I18N_LOCALE_INVALID", f'active_locales contains invalid locale "{LONG_VARIANTS}": {LONG_REASON}')
    with pytest.raises(ValueError) as info:
        i18n.TextCatalog(LONG_VARIANTS, "m = M", "o")
    assert str(info.value) == f'invalid Fluent locale "{LONG_VARIANTS}": {LONG_REASON}'
    catalog = i18n.CatalogCompiler().compile(json.dumps(
        {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [],
         "formats": {"number": {"plain": {}}}}))
    with pytest.raises(i18n.I18nCompileError) as info:
        catalog.format_number(LONG_VARIANTS, "plain", "1")
    assert info.value.code == "I18N_FORMAT_LOCALE" and str(info.value).endswith(LONG_REASON)
