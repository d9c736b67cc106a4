"""Message resolution per call from Python: CompiledCatalog.format against @fluent/bundle under node
and against a gettext-and-Babel path, on four shapes of message, and against the interpreter's
own floor.

The shapes: a variable message; a NUMBER message; a plural select with an exact key (select and
NUMBER); and a nested one (a message reference, a term and a string selector). The floor is a
`dict.get` of a prebuilt key, timed in the same run with the same loop: plain text
(`CompiledCatalog.format` and `TextCatalog.format`) and the variable message are reported as
multiples of it. Each side formats the same authored
messages with a fresh argument per call (ours: a typed-argument JSON text; node: an argument
object; Babel: Python values). The Babel path is what an application would write without us:
`str.format` over a looked-up template, `babel.numbers.format_decimal` and
`Locale.plural_form`. Then `resolve_rich_json` with one Slot is timed beside `resolve_json` on a
catalog whose artifact is about 1 MB.

Prints nanoseconds of CPU time per call (a shared, busy machine inflates wall-clock time) and how
many times faster ours is. Last, the resident size of the process before and after 10^6 calls of
the message road (the four shapes in turn), which stays flat when nothing is kept. The node peer
is pinned and installed into the build tree on first use; without node it is skipped with a note.

Goals: number, plural and nested at least 1.5x faster than node; number and plural at least 5x
faster than the Babel path; variable and nested under 1 us; plain text at most 4x and one
variable at most 8x the floor; resolve_rich_json within 2x of resolve_json; the resident size
at most 1 MiB larger after the 10^6 calls; a TextCatalog of one message with 8x the attributes
built in at most 10x the time.
"""
import json
import os
import resource
import subprocess
import tempfile
import time

from _npm_peer import npm_peer_modules
from _report import SMOKE, at_least, at_most, faster, figure, run
from _timing import best_seconds

from nelvo_core._native import i18n

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PEER_SCRIPT = os.path.join(ROOT, "bench", "catalog_messages.js")
PEER_PACKAGE = "@fluent/bundle@0.19.1"
CALLS = 100_000

# The authored messages, as our compiler takes them (typed @param lines, NUMBER with a profile).
AUTHORED = """-brand = Nelvo
# @param {str} $name - who is greeted
hello = Hello { $name }!
# @param {Decimal} $amount - the sum
total = Total: { NUMBER($amount, profile: "plain") }
# @param {int} $count - how many
items = { $count ->
    [0] You have no items.
    [one] You have one item.
   *[other] You have { NUMBER($count, profile: "plain") } items.
}
# @param {str} $kind - a kind of pet
pet = { $kind ->
    [cat] a cat
   *[other] a pet
}
nested = { hello } { -brand } has { pet } for you.
"""

# The same messages as @fluent/bundle takes them: its built-in NUMBER.
PEER = AUTHORED.replace(', profile: "plain"', "")

SHAPES = ["variable", "number", "plural", "nested"]
AGAINST_NODE = {"number": at_least(1.5), "plural": at_least(1.5), "nested": at_least(1.5)}
AGAINST_BABEL = {"number": at_least(5), "plural": at_least(5)}
NANOSECONDS = {"variable": at_most(1000, " ns"), "nested": at_most(1000, " ns")}
PLAIN_OVER_FLOOR = at_most(4)
VARIABLE_OVER_FLOOR = at_most(8)
RICH_OVER_PLAIN = at_most(2)
GROWTH_KIB = at_most(1024, " KiB")
PLAIN_TEXT = "plain = Plain text for everyone\n"
MEMORY_CALLS = 1_000_000


def per_call_ns(function, calls, repeat=5):
    """CPU nanoseconds per call of the best of `repeat` runs of `function`, which makes `calls` calls."""
    return best_seconds(function, repeat, clock=time.process_time) * 1e9 / calls


def compiled_catalog(source):
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [{"name": "app", "source_locale": "en"}],
               "catalogs": [{"path": "app/en.ftl", "package": "app", "layer": "base", "precedence": 0,
                             "locale": "en", "source": source}],
               "formats": {"number": {"plain": {}}}}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def message_inputs():
    return {
        "variable": ("hello", [json.dumps({"name": ["str", f"Ada {i}"]}) for i in range(1024)]),
        "number": ("total", [json.dumps({"amount": ["decimal", f"{1234 + i}.5"]}) for i in range(1024)]),
        "plural": ("items", [json.dumps({"count": ["int", str(i % 3)]}) for i in range(1024)]),
        "nested": ("nested", [json.dumps({"kind": ["str", "cat" if i % 2 else "dog"], "name": ["str", f"Ada {i}"]})
                              for i in range(1024)]),
    }


def ours():
    catalog = compiled_catalog(AUTHORED)
    results = {}
    for shape, (message_id, arguments) in message_inputs().items():
        fmt = catalog.format

        def run(message_id=message_id, arguments=arguments):
            for i in range(CALLS):
                fmt("en", message_id, arguments[i & 1023])
        results[shape] = per_call_ns(run, CALLS)
    return results


def floor_and_plain():
    """The interpreter's floor (a dict.get of a prebuilt key) and plain text through both catalogs,
    each loop written alike so that only the call differs."""
    catalog = compiled_catalog(AUTHORED + PLAIN_TEXT)
    text_catalog = i18n.TextCatalog("en", PLAIN_TEXT, "plain.ftl")
    table = {"plain": "Plain text for everyone"}
    get, compiled_format, text_format = table.get, catalog.format, text_catalog.format
    assert compiled_format("en", "plain") == text_format("plain") == get("plain")

    def floor():
        for _ in range(CALLS):
            get("plain")

    def compiled():
        for _ in range(CALLS):
            compiled_format("en", "plain")

    def text():
        for _ in range(CALLS):
            text_format("plain")
    return {name: per_call_ns(run, CALLS) for name, run in (("floor", floor), ("compiled", compiled), ("text", text))}


def resident_kib():
    with open("/proc/self/statm") as handle:
        return int(handle.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def memory_over_calls():
    """Resident size (current and peak, KiB) before and after MEMORY_CALLS calls of the four shapes."""
    catalog = compiled_catalog(AUTHORED)
    inputs = list(message_inputs().values())
    fmt = catalog.format
    for message_id, arguments in inputs:  # what the first calls build is not growth
        for text in arguments:
            fmt("en", message_id, text)
    before = resident_kib(), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    for i in range(MEMORY_CALLS):
        message_id, arguments = inputs[i & 3]
        fmt("en", message_id, arguments[(i >> 2) & 1023])
    after = resident_kib(), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    return before, after


def babel_path():
    from babel import Locale
    from babel.numbers import format_decimal

    locale = Locale.parse("en")
    templates = {"hello": "Hello {name}!", "total": "Total: {amount}", "brand": "Nelvo",
                 "items": {"zero": "You have no items.", "one": "You have one item.",
                           "other": "You have {count} items."},
                 "pet": {"cat": "a cat", "other": "a pet"}, "nested": "{hello} {brand} has {pet} for you."}

    def variable(name):
        return templates["hello"].format(name=name)

    def number(amount):
        return templates["total"].format(amount=format_decimal(amount, locale=locale))

    def plural(count):
        if count == 0:
            return templates["items"]["zero"]
        return templates["items"][locale.plural_form(count)].format(count=format_decimal(count, locale=locale))

    def nested(name, kind):
        pet = templates["pet"].get(kind, templates["pet"]["other"])
        return templates["nested"].format(hello=variable(name), brand=templates["brand"], pet=pet)

    from decimal import Decimal
    cases = {
        "variable": (variable, [(f"Ada {i}",) for i in range(1024)]),
        "number": (number, [(Decimal(f"{1234 + i}.5"),) for i in range(1024)]),
        "plural": (plural, [(i % 3,) for i in range(1024)]),
        "nested": (nested, [(f"Ada {i}", "cat" if i % 2 else "dog") for i in range(1024)]),
    }
    results = {}
    for shape, (function, arguments) in cases.items():
        def run(function=function, arguments=arguments):
            for i in range(CALLS):
                function(*arguments[i & 1023])
        results[shape] = per_call_ns(run, CALLS)
    return results


def node_path():
    modules = npm_peer_modules(PEER_PACKAGE, "@fluent/bundle")
    if modules is None:
        return None
    with tempfile.NamedTemporaryFile("w", suffix=".ftl", delete=False) as handle:
        handle.write(PEER)
        path = handle.name
    try:
        output = subprocess.run(["node", PEER_SCRIPT, modules, path, str(CALLS)], check=True, capture_output=True,
                                text=True).stdout
    finally:
        os.unlink(path)
    return {shape: float(value) for shape, value in (line.split() for line in output.splitlines())}


def rich_against_plain():
    """resolve_rich_json with one Slot beside resolve_json, on an artifact of about 1 MB."""
    filler = "".join(f"# @param {{str}} $name - who\nfiller-{n} = Some filler text number {n} for {{ $name }}.\n"
                     for n in range(1100))
    source = filler + "# @param {Slot} $link - the link\n# @param {str} $name - who\nrich = Read { $link }, { $name }.\n"
    catalog = compiled_catalog(source)
    size = len(catalog.artifact_json().encode())
    names = [json.dumps({"name": ["str", f"Ada {i}"]}) for i in range(1024)]
    full = [json.dumps({"link": ["slot", "__NELVO_SLOT___"], "name": ["str", f"Ada {i}"]}) for i in range(1024)]
    calls = CALLS // 10

    def rich():
        for i in range(calls):
            catalog.resolve_rich_json("en", "rich", names[i & 1023], '["link"]')

    def plain():
        for i in range(calls):
            catalog.resolve_json("en", "rich", full[i & 1023])
    return size, per_call_ns(rich, calls), per_call_ns(plain, calls)


ATTRIBUTE_GROWTH = at_most(10)
ATTRIBUTE_COUNT = 10_000


def attribute_source(count):
    return "m = x\n" + "".join(f"    .a{i} = text {i}\n" for i in range(count))


def text_catalog_attribute_growth():
    """Best CPU time of building a TextCatalog of one message with n and 8n attributes."""
    small, large = attribute_source(ATTRIBUTE_COUNT), attribute_source(8 * ATTRIBUTE_COUNT)
    small_time, large_time = (best_seconds(lambda: i18n.TextCatalog("en", source, "a.ftl"), 3, clock=time.process_time)
                              for source in (small, large))
    ratio = figure(large_time / max(small_time, 1e-6), ATTRIBUTE_GROWTH, "TextCatalog attributes, 8n against n",
                   digits=1)
    print(f"TextCatalog of one message with n={ATTRIBUTE_COUNT:,} attributes: {small_time * 1000:.1f} ms, "
          f"8n: {large_time * 1000:.1f} ms, 8n against n {ratio}")


def main():
    try:
        import babel  # noqa: F401
    except ImportError:
        if SMOKE:  # the Babel path is a column of every row: without it a smoke run has nothing to run
            print("Babel is not installed (python3-babel): skipped")
            return
        raise
    floor = floor_and_plain()
    mine = ours()
    babel = babel_path()
    node = node_path()
    print("message resolution per call from Python, nanoseconds; ours is N times faster than node / the Babel path")
    print(f"{'shape':>9} {'node':>8} {'babel':>8}  {'nelvo':28} {'ours faster than node':34} ours faster than babel")
    for shape in SHAPES:
        line = f"{shape:>9}"
        line += f" {node[shape]:8.0f}" if node else f" {'-':>8}"
        line += f" {babel[shape]:8.0f}"
        line += f"  {figure(mine[shape], NANOSECONDS.get(shape), f'{shape}, ns per call', unit=' ns', digits=0):28}"
        against_node = (figure(faster(mine[shape], node[shape]), AGAINST_NODE.get(shape), f"{shape} against node")
                        if node else "-")
        line += f" {against_node:34}"
        line += f" {figure(faster(mine[shape], babel[shape]), AGAINST_BABEL.get(shape), f'{shape} against Babel')}"
        print(line)
    print(f"interpreter floor (dict.get of a prebuilt key) {floor['floor']:.0f} ns per call")
    for label, value, goal in (("CompiledCatalog.format, plain text", floor["compiled"], PLAIN_OVER_FLOOR),
                               ("TextCatalog.format, plain text", floor["text"], PLAIN_OVER_FLOOR),
                               ("CompiledCatalog.format, one variable", mine["variable"], VARIABLE_OVER_FLOOR)):
        over_floor = figure(value / floor["floor"], goal, label, digits=1)
        print(f"  {label:<38} {value:6.0f} ns, times the floor: {over_floor}")
    size, rich, plain = rich_against_plain()
    print(f"resolve_rich_json with one Slot on a {size / 1e6:.2f} MB artifact: {rich:.0f} ns per call, "
          f"resolve_json {plain:.0f} ns; rich over plain {figure(rich / plain, RICH_OVER_PLAIN, 'resolve_rich_json')}")
    (current_before, peak_before), (current_after, peak_after) = memory_over_calls()
    growth = figure(current_after - current_before, GROWTH_KIB, "resident size growth", digits=0)
    print(f"resident size over {MEMORY_CALLS:,} message calls: {current_before} KiB before, {current_after} KiB after, "
          f"growth {growth} (peak {peak_before} KiB before, {peak_after} KiB after)")
    text_catalog_attribute_growth()


if __name__ == "__main__":
    run(main)
