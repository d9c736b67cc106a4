"""canonicalize_locale per call against Babel's Locale.parse(tag, sep="-") and PyICU's
Locale.forLanguageTag + canonicalize + toLanguageTag.

The corpus is 50 locale tags as applications write them: language, script and region in mixed
case, deprecated codes, numeric regions. Every tag is one all three accept. Each side is timed
over the same tags; ours also runs its strict syntax check, which the others do not have.
Goals: at least 3x faster than Babel, and within 1.5x of PyICU (at least 0.67x as fast).
"""
from _report import at_least, faster, figure, run
from _timing import best_seconds_in_turns
from nelvo_core._native import i18n

TAGS = [
    "en", "en-US", "EN-gb", "en-AU", "en-CA", "en-IN", "de", "de-DE", "de-AT", "de-CH",
    "fr", "fr-FR", "fr-CA", "fr-BE", "es", "es-ES", "es-MX", "es-419", "pt", "pt-BR",
    "pt-PT", "it-IT", "nl-NL", "sv-SE", "nb-NO", "da-DK", "fi-FI", "pl-PL", "cs-CZ", "ru-RU",
    "uk-UA", "tr-TR", "el-GR", "he-IL", "iw", "ar", "ar-EG", "fa-IR", "hi-IN", "bn-BD",
    "th-TH", "vi-VN", "id-ID", "ja-JP", "ko-KR", "zh", "zh-Hans-CN", "zh-Hant-TW", "sr-Latn-RS", "uz-Cyrl-UZ",
]


def main():
    assert len(TAGS) == 50
    contenders = [("canonicalize_locale", i18n.canonicalize_locale, None)]
    try:
        from babel import Locale as BabelLocale

        contenders.append(('Babel Locale.parse(tag, sep="-")', lambda tag: BabelLocale.parse(tag, sep="-"),
                           at_least(3)))
    except ImportError:
        print("Babel is not installed (python3-babel): skipped")
    try:
        import icu

        def pyicu(tag):
            locale = icu.Locale.forLanguageTag(tag)
            locale.canonicalize()
            return locale.toLanguageTag()

        assert [pyicu(tag) for tag in TAGS] == [i18n.canonicalize_locale(tag) for tag in TAGS]
        contenders.append(("PyICU forLanguageTag + canonicalize", pyicu, at_least(0.67)))  # within 1.5x
    except ImportError:
        print("PyICU is not installed (python3-icu): skipped")

    rounds = 200

    def timed(function):
        def run():
            for _ in range(rounds):
                for tag in TAGS:
                    function(tag)
        return run

    seconds = best_seconds_in_turns([timed(function) for _, function, _ in contenders], 7)
    count = rounds * len(TAGS)
    print(f"corpus: {len(TAGS)} locale tags, {count} calls per run")
    for (name, _, _), spent in zip(contenders, seconds):
        print(f"  {name:40} {spent / count * 1e6:8.3f} us/call")
    for (name, _, goal), spent in zip(contenders[1:], seconds[1:]):
        ratio = figure(faster(seconds[0], spent), goal, f"against {name}")
        print(f"  ours is N times faster than {name}: {ratio}")


if __name__ == "__main__":
    run(main)
