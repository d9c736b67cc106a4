"""A whole catalog compile against @fluent/syntax parsing the same sources under node.

The generated project has three locales (en, de, fr) of 5,000 messages each, about 1 MB per
locale in ten catalogs: commented messages with typed variables, plural selects, message and term
references and attributes. The compile runs cold (a new cache: every catalog parsed) and warm (the
same request again: every catalog reused), once each, in bench/compile_catalogs_bench, which also
prints the time of every phase; CatalogCompiler.compile from Python (artifact written, loaded and
checked) is timed the same way. The peer parses the thirty sources with spans on; without node or
npm that comparison is skipped with a note. Goals: warm at least 2x faster than cold, and the
cold compile at most 1.5x the time of the peer's parse (ours at least 0.67x as fast).

Then the growth shapes of hostile catalogs (long reference chains, thousands of attributes,
variables, variant keys or references in one message, many messages reaching one message of many
variants, long fallback chains with the first or every locale active): each compiled and
compiled into a link unit at n and 8n, the best CPU time of 3 in a new compiler each; goal: 8
times the catalog in at most 10 times the time. A shape whose outputs resolve more than 100
placeables is refused, and its time is the time to the refusal.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

from _npm_peer import npm_peer_modules
from _report import SMOKE, at_least, at_most, faster, figure, run

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "compile_catalogs_bench")
PEER_SCRIPT = os.path.join(ROOT, "bench", "fluent_syntax.js")
PEER_PACKAGE = "@fluent/syntax@0.19.0"

LOCALES = ["en", "de", "fr"]
MESSAGES = 100 if SMOKE else 5000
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


GROWTH_AT_8N = at_most(10)


def shape_request(source, active_locales=("en",), fallbacks=None, more_catalogs=()):
    specs = [{"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": "en",
              "source": source}, *more_catalogs]
    body = {"schema_version": 1, "active_locales": list(active_locales),
            "packages": [{"name": "app", "source_locale": "en"}], "catalogs": specs}
    if fallbacks:
        body["fallbacks"] = fallbacks
    return json.dumps(body)


def attribute_chain(n):
    return shape_request("m = x\n" + "".join(f"    .a{i} = {{ m.a{i + 1} }}\n" for i in range(n))
                         + f"    .a{n} = end\n")


def message_chain(n):
    return shape_request("".join(f"m{i} = a {{ m{i + 1} }}\n" for i in range(n)) + f"m{n} = end\n")


def variant_keys(n):
    return shape_request("# @param {int} $n - a count\nm = { $n ->\n"
                         + "".join(f"    [{i}] v{i}\n" for i in range(n)) + "   *[other] o\n}\n")


def plain_attributes(n):
    return shape_request("m = x\n" + "".join(f"    .a{i} = plain text {i}\n" for i in range(n)))


def attributes_referencing(n):
    return shape_request("m = x\nr = y\n" + "".join(f"    .a{i} = {{ m }}\n" for i in range(n)))


def variables(n):
    return shape_request("".join(f"# @param {{str}} $v{i} - a text\n" for i in range(n)) + "m = "
                         + " ".join(f"{{ $v{i} }}" for i in range(n)) + "\n")


def fan_out(n):
    return shape_request("m = " + " ".join(f"{{ m{i} }}" for i in range(n)) + "\n"
                         + "".join(f"m{i} = t{i}\n" for i in range(n)))


def fallback_chain(n, every_locale_active=True):
    # Each locale of the chain falling back to the next, the message only in en.
    locales = [f"en-x-n{i:05d}" for i in range(n)]
    fallbacks = {locale: [after] for locale, after in zip(locales, locales[1:] + ["en"])}
    catalogs = [{"path": f"{locale}.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": locale,
                 "source": "z = zz\n"} for locale in locales]
    return shape_request("m = x\n", active_locales=locales if every_locale_active else locales[:1],
                         fallbacks=fallbacks, more_catalogs=catalogs)


def fallback_chain_first_active(n):
    return fallback_chain(n, every_locale_active=False)


def hub_references(n):
    # Every a{i} reaches the hub and, through its variants, every t{i}: a closure of n + 2 per output.
    return shape_request("# @param {int} $n - a count\nhub = { $n ->\n"
                         + "".join(f"    [{i}] {{ t{i} }}\n" for i in range(n)) + "   *[other] x\n}\n"
                         + "".join(f"t{i} = text {i}\n" for i in range(n)) + "".join(f"a{i} = {{ hub }}\n" for i in range(n)))


SHAPES = [("attribute chain .a{i} = { m.a{i+1} }", attribute_chain, 200),
          ("message chain m{i} = a { m{i+1} }", message_chain, 400),
          ("numeric variant keys in one selector", variant_keys, 6400),
          ("plain attributes on one message", plain_attributes, 1000),
          ("attributes .a{i} = { m }", attributes_referencing, 1600),
          ("@param variables used in one message", variables, 1600),
          ("fan-out m = { m0 } ... { mN }", fan_out, 1600),
          ("a fallback chain of n locales, the first active", fallback_chain_first_active, 320),
          ("a fallback chain of n locales, every one active", fallback_chain, 320),
          ("n messages reaching a hub of n variants", hub_references, 200)]


def shape_time(method, text):
    """The best CPU time of 3 calls, each in a new compiler, and the refusal's code if any."""
    sys.path.insert(0, os.path.join(ROOT, "python"))
    from nelvo_core._native import i18n
    best, refused = None, None
    for _ in range(3):
        compiler = i18n.CatalogCompiler()
        start = time.process_time()
        try:
            getattr(compiler, method)(text)
        except i18n.I18nCompileError as error:
            refused = error.code
        spent = time.process_time() - start
        best = spent if best is None else min(best, spent)
    return best, refused


def growth_shapes():
    print("growth shapes at n and 8n (best CPU time of 3):")
    for name, make, n in SHAPES:
        small, large = make(n), make(8 * n)
        for method in ("compile", "compile_link_unit"):
            small_time, _ = shape_time(method, small)
            large_time, refused = shape_time(method, large)
            ratio = figure(large_time / max(small_time, 1e-6), GROWTH_AT_8N, f"{name}, {method}", digits=1)
            note = f"; refused: {refused}" if refused else ""
            print(f"  {name:48} {method:17} n={n}: {small_time * 1000:8.1f} ms, 8n: {large_time * 1000:8.1f} ms, "
                  f"8n against n {ratio}{note}")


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
    growth_shapes()


if __name__ == "__main__":
    run(main)
