"""A whole catalog compile against @fluent/syntax parsing the same sources under node.

The generated project has three locales (en, de, fr) of 5,000 messages each, about 1 MB per
locale in ten catalogs: commented messages with typed variables, plural selects, message and term
references and attributes. The compile runs cold (a new cache: every catalog parsed) and warm (the
same request again: every catalog reused), once each, in bench/compile_catalogs_bench, which also
prints the time of every phase; CatalogCompiler.compile from Python (artifact written, loaded and
checked) is timed the same way. The peer parses the thirty sources with spans on; without node or
npm that comparison is skipped with a note. Goals: warm at least 2x faster than cold, and the
cold compile at most 1.5x the time of the peer's parse (ours at least 0.67x as fast).
"""
import json
import os
import subprocess
import sys
import tempfile
import time

from _npm_peer import npm_peer_modules
from _report import at_least, faster, figure, run

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "compile_catalogs_bench")
PEER_SCRIPT = os.path.join(ROOT, "bench", "fluent_syntax.js")
PEER_PACKAGE = "@fluent/syntax@0.19.0"

LOCALES = ["en", "de", "fr"]
MESSAGES = 5000
CATALOGS = 10
WORDS = {"en": ["order", "basket", "parcel", "invoice"], "de": ["Bestellung", "Korb", "Paket", "Rechnung"],
         "fr": ["commande", "panier", "colis", "facture"]}
WARM_AGAINST_COLD = at_least(2)
COLD_AGAINST_PEER = at_least(0.67)  # at most 1.5 times the peer's time


def message(locale, index):
    word = WORDS[locale][index % 4]
    comment = "# @param {int} $count\n# @param {str} $name\n" if locale == "en" else ""
    # Messages refer to one of the first ten, which refer to no message.
    see = f"{{ msg-{index % 10} }}" if index >= 10 else "{ -brand }"
    label = f"{{ msg-{index % 10}.title }}" if index >= 10 else "{ -brand }"
    return (f"{comment}msg-{index} = {{ $count ->\n"
            f"    [one] One {word} for {{ $name }} at {{ -brand }}\n"
            f"   *[other] Many {word}s for {{ $name }}, see {see}\n"
            f"}}\n"
            f"    .title = {word.capitalize()} number {index} of {{ -brand }}\n"
            f"    .label = {label} ({locale})\n\n")


def catalogs(locale):
    per_catalog = MESSAGES // CATALOGS
    for number in range(CATALOGS):
        body = "".join(message(locale, index) for index in range(number * per_catalog, (number + 1) * per_catalog))
        yield f"{locale}/part-{number}.ftl", f"## {locale} part {number}\n\n-brand = Nelvo\n\n" + body


def request():
    specs = [{"path": path, "package": "app", "layer": "base", "precedence": 0, "locale": locale, "source": source}
             for locale in LOCALES for path, source in catalogs(locale)]
    return {"schema_version": 1, "active_locales": LOCALES, "packages": [{"name": "app", "source_locale": "en"}],
            "catalogs": specs}


def native_phases(request_file):
    completed = subprocess.run([EXECUTABLE, request_file], capture_output=True, text=True)
    if completed.returncode != 0:
        sys.exit(f"{EXECUTABLE} failed: {completed.stderr}")
    output = completed.stdout
    phases = {"cold": [], "warm": []}
    for line in output.splitlines():
        run, _, rest = line.partition(" ")
        name, _, value = rest.rpartition(" ")
        phases[run].append((name, float(value)))
    return phases


def python_compiles(text):
    sys.path.insert(0, os.path.join(ROOT, "python"))
    from nelvo_core._native import i18n
    compiler = i18n.CatalogCompiler()
    times = []
    for _ in range(2):
        start = time.perf_counter()
        compiler.compile(text)
        times.append((time.perf_counter() - start) * 1000)
    return times


def peer_parse(directory, files):
    modules = npm_peer_modules(PEER_PACKAGE, "@fluent/syntax")
    if modules is None:
        return None
    output = subprocess.run(["node", "--expose-gc", PEER_SCRIPT, modules, *files], check=True, capture_output=True,
                            text=True, cwd=directory).stdout
    return sum(float(line.split()[1]) for line in output.splitlines())


def main():
    body = request()
    text = json.dumps(body, ensure_ascii=False)
    sizes = {locale: sum(len(c["source"].encode()) for c in body["catalogs"] if c["locale"] == locale)
             for locale in LOCALES}
    print("project: " + ", ".join(f"{locale} {size / 1e6:.2f} MB" for locale, size in sizes.items())
          + f", {MESSAGES} messages per locale in {CATALOGS} catalogs each")
    with tempfile.TemporaryDirectory() as directory:
        request_file = os.path.join(directory, "request.json")
        with open(request_file, "w", encoding="utf-8") as out:
            out.write(text)
        files = []
        for spec in body["catalogs"]:
            path = os.path.join(directory, spec["path"])
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(spec["source"])
            files.append(path)
        phases = native_phases(request_file)
        peer = peer_parse(directory, files)
    totals = {}
    for run in ("cold", "warm"):
        print(f"compile_catalogs, {run}:")
        for name, value in phases[run]:
            if name == "artifact_bytes":
                print(f"  artifact: {int(value) / 1e6:.2f} MB")
            else:
                print(f"  {name:36} {value:10.1f} ms")
                if name == "total":
                    totals[run] = value
    cold_python, warm_python = python_compiles(text)
    print(f"CatalogCompiler.compile from Python (with loading): cold {cold_python:.1f} ms, warm {warm_python:.1f} ms")
    print(f"warm is N times faster than cold: "
          f"{figure(faster(totals['warm'], totals['cold']), WARM_AGAINST_COLD, 'warm against cold', digits=1)}")
    if peer is not None:
        ratio = figure(faster(totals["cold"], peer), COLD_AGAINST_PEER, "cold compile against the peer parse")
        print(f"@fluent/syntax parse of the same sources (first runs): {peer:.1f} ms; "
              f"our cold compile is N times faster: {ratio}")


if __name__ == "__main__":
    run(main)
