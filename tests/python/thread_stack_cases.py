"""The deepest input each entry point accepts on the main thread's stack, and far deeper input,
read on small thread stacks (see test_thread_stacks.py). Run as a script in a child process:

    thread_stack_cases.py CASE    prints one line per stack: its size, then "result" or the error
"""
import _thread
import json
import sys
import threading

from nelvo_core._native import html_transform, i18n, template_formatter, template_parser
from nelvo_core._native import safe_eval as safe_eval_module

safe_eval = safe_eval_module.safe_eval

STACKS = [128 << 10, 256 << 10, 512 << 10, 1 << 20, 0]  # 0: the main thread


# ----- Python expressions, as deep as each nests (python_rules' shapes)

EXPRESSIONS = {
    "calls": lambda n: "f(" * n + "y" + ")" * n,
    "lists": lambda n: "[" * n + "y" + "]" * n,
    "parentheses": lambda n: "(" * n + "y" + ")" * n,
    "dicts": lambda n: "{1: " * n + "y" + "}" * n,
    "f-strings": lambda n: "f'{" * n + "y" + "}'" * n,
    "conditionals": lambda n: "y if y else " * n + "y",
    "powers": lambda n: "y" + " ** y" * n,
    "lambda defaults": lambda n: "lambda x=" * n + "y" + ": 0" * n,
    "starred lists": lambda n: "[*" * n + "y" + "]" * n,
    "signed powers": lambda n: "y" + " ** -y" * n,
    "unary chain": lambda n: "-" * n + "y",
    "unary in calls": lambda n: "f(" * 150 + "-" * n + "y" + ")" * 150,
    "lambda chain": lambda n: "(" + "lambda: " * n + "y)()",
    "attribute chain": lambda n: "y" + ".a(b)[c]" * n,
    "binary chain": lambda n: "y" + " + y" * n,
}


def compile_template(source):
    return template_parser.compile_template(template_parser.parse_template(source))


# ----- Fluent catalogs

def nested_placeables(n):
    return "m = " + "{ " * n + '"x"' + " }" * n + "\n"


def nested_selects(n):
    lines = ["m = { $a ->"]
    for level in range(1, n):
        lines.append(" " * level + "*[x] { $a ->")
    lines.append(" " * n + "*[x] y")
    lines += [" " * level + "}" for level in range(n - 1, -1, -1)]
    return "\n".join(lines) + "\n"


def reference_chain(n):
    return "m = { m1 }\n" + "".join(f"m{i} = {{ m{i + 1} }}\n" for i in range(1, n)) + f"m{n} = x\n"


def text_catalog(source):
    return i18n.TextCatalog("en", source, "deep.ftl").format("m")


def compile_catalog(source, args="{}"):
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [{"name": "app", "source_locale": "en"}],
               "catalogs": [{"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": "en",
                             "source": source}]}
    return i18n.CatalogCompiler().compile(json.dumps(request)).format("en", "m", args)


def nested_arrays(n):
    return "[" * n + "]" * n


# ----- Typed messages, compiled on the main thread and resolved on each stack

INT_PARAMETER = "# @param {int} $a\n"
PLAIN_NUMBER = 'NUMBER($a, profile: "plain")'


def typed_placeables(n):
    return INT_PARAMETER + "m = " + "{ " * n + PLAIN_NUMBER + " }" * n + "\n"


def typed_selects(n):
    lines = [INT_PARAMETER + "m = { $a ->"]
    for level in range(1, n):
        lines += [" " * level + "[one] x", " " * level + "*[other] { $a ->"]
    lines += [" " * n + "[one] x", " " * n + f"*[other] {{ {PLAIN_NUMBER} }}"]
    lines += [" " * level + "}" for level in range(n - 1, -1, -1)]
    return "\n".join(lines) + "\n"


def typed_reference_chain(n):
    return ("m = { m1 }\n" + "".join(f"m{i} = {{ m{i + 1} }}\n" for i in range(1, n)) +
            INT_PARAMETER + f"m{n} = {{ {PLAIN_NUMBER} }}\n")


COMPILED = {}


def format_compiled(source):
    """Formats m of `source`, compiled by the first call that reads it: the main thread's."""
    if source not in COMPILED:
        request = {"schema_version": 1, "active_locales": ["en"], "packages": [{"name": "app", "source_locale": "en"}],
                   "formats": {"number": {"plain": {}}},
                   "catalogs": [{"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0,
                                 "locale": "en", "source": source}]}
        COMPILED[source] = i18n.CatalogCompiler().compile(json.dumps(request))
    return COMPILED[source].format("en", "m", '{"a": {"type": "int", "value": "3"}}')


# ----- the table: name -> (read one text, build the text of depth n, the deepest depth tried,
# the error types and the parts of the message the entry point refuses depth with: any one part, or
# all of a tuple of parts; or a list of such pairs, any one of which)

# Brackets past Python's own limit are "too many nested parentheses", as CPython words it: a verdict,
# the same on every thread. A refusal for want of stack says so, as RecursionError.
STACK = "too deep for this thread's stack"
STACK_REFUSAL = ((RecursionError,), (STACK,))
PYTHON_DEPTH = [((SyntaxError,), ("nested too deeply", "too many nested")), STACK_REFUSAL]
TEMPLATE_DEPTH = [((SyntaxError, ValueError), ("nested too deeply", "too many nested")), STACK_REFUSAL]
# The formatter refuses depth as the parser does (a syntax error), as nested past its own limit, or for
# the stack in its own kind (unsupported), never as a fault of its own (nelvo.format.invariant): see
# outcome().
FORMAT_DEPTH = ((template_formatter.TemplateFormatError,),
                (("[nelvo.format.syntax] ", "nested too deeply"), ("[nelvo.format.syntax] ", "too many nested"),
                 ("[nelvo.format.unsupported] ", "nested too deeply"), ("[nelvo.format.unsupported] ", STACK)))
# The Fluent parser's and the JSON reader's limits are verdicts, the same on every thread; where the
# stack cannot read as deep, they refuse for the stack (RecursionError), and a message whose
# placeables the stack cannot walk is refused at its message (I18N_FORMAT).
FLUENT_DEPTH = [((ValueError, i18n.I18nCompileError), ("nested more than 100 deep",)), STACK_REFUSAL]
JSON_DEPTH = [((ValueError, i18n.I18nCompileError), ("recursion limit exceeded",)), STACK_REFUSAL]
WALK_REFUSAL = ((i18n.I18nCompileError,), (("message format failed: [", STACK),))
# The compiler reads its request before the catalog: on a stack too small for that, the reader refuses.
COMPILER_DEPTH = [((ValueError, i18n.I18nCompileError), ("nested more than 100 deep", "recursion limit exceeded")),
                  STACK_REFUSAL, WALK_REFUSAL]

CASES = {}
for name, make in EXPRESSIONS.items():
    CASES[f"safe_eval {name}"] = (safe_eval, make, 4000, PYTHON_DEPTH)
    CASES[f"parse_template {name}"] = (template_parser.parse_template, lambda n, make=make: "{{" + make(n) + "}}",
                                       4000, TEMPLATE_DEPTH)
    CASES[f"compile_template {name}"] = (compile_template, lambda n, make=make: "{{" + make(n) + "}}", 4000,
                                         TEMPLATE_DEPTH)
    CASES[f"format_template {name}"] = (template_formatter.format_template,
                                        lambda n, make=make: "<p>{{ " + make(n) + " }}</p>", 4000, FORMAT_DEPTH)
TAGS = {
    "divs": lambda n: "<div>" * n + "x" + "</div>" * n,
    "unclosed divs": lambda n: "<div>" * n,
    "classed divs": lambda n: "".join(f"<div class='d{i}'>" for i in range(n)) + "{{x}}" + "</div>" * n,
    "conditions and loops": lambda n: "".join(f'<li n-if="a" n-for="x{i} in xs">' for i in range(n)) + "</li>" * n,
    "fragments in an attribute": lambda n: '<p n-x="<>' + "<b>" * n + '</>"></p>',
}
for name, make in TAGS.items():
    CASES[f"parse_template {name}"] = (template_parser.parse_template, make, 4000, TEMPLATE_DEPTH)
    CASES[f"compile_template {name}"] = (compile_template, make, 4000, TEMPLATE_DEPTH)
    CASES[f"format_template {name}"] = (template_formatter.format_template, make, 4000, FORMAT_DEPTH)
# The JavaScript analyses answer a source nested past their fixed limit as not analysable (ok False), a
# verdict the same on every thread; a thread whose stack cannot read the source raises RecursionError.


class NotAnalysable(Exception):
    """An analysis answered ok False."""


def analysed(analyse):
    """`analyse` as a reader that raises NotAnalysable for ok False, so that the verdict is seen."""
    def read(text):
        if not analyse(text)[0]:
            raise NotAnalysable("not analysable")
    return read


JS_DEPTH = ((NotAnalysable,), "not analysable")
JAVASCRIPT = {
    "parentheses": lambda n: "x = " + "(" * n + "1" + ")" * n + ";",
    "functions": lambda n: "function f() {" * n + "}" * n,
    "arrays and arrows": lambda n: "x = " + "[() => " * n + "1" + "]" * n + ";",
}
# How a thread refuses where it differs from the main thread's refusal of depth.
STACK_REFUSALS = {}
for name, make in JAVASCRIPT.items():
    CASES[f"analyze_component_source {name}"] = (analysed(template_parser.analyze_component_source), make, 4000,
                                                 JS_DEPTH)
    CASES[f"analyze_browser_source {name}"] = (analysed(lambda text: template_parser.analyze_browser_source(
        text, "statement")), make, 4000, JS_DEPTH)
    for entry in ("analyze_component_source", "analyze_browser_source"):
        STACK_REFUSALS[f"{entry} {name}"] = ((RecursionError,), "Source nests too deep for this thread's stack")
CASES["mark_html divs"] = (lambda html: html_transform.mark_html(html, ["a"], "n-render-id"),
                           lambda n: "<div>" * n + "x" + "</div>" * n, 200_000, ((ValueError,), "nested"))
CASES["transform_html divs"] = (lambda html: html_transform.transform_html(html, ["a"], [], check_end_names=True),
                                lambda n: "<div>" * n + "x" + "</div>" * n, 200_000, ((ValueError,), "nested"))
FLUENT = {"placeables": nested_placeables, "selects": nested_selects, "references": reference_chain}
for name, make in FLUENT.items():
    most = 200 if name == "references" else 4000  # resolution stops after 100 placeables
    CASES[f"TextCatalog {name}"] = (text_catalog, make, most, FLUENT_DEPTH)
    CASES[f"CatalogCompiler {name}"] = (compile_catalog, make, most, COMPILER_DEPTH)
TYPED = {"placeables": typed_placeables, "selects": typed_selects, "references": typed_reference_chain}
for name, make in TYPED.items():
    CASES[f"CompiledCatalog.format typed {name}"] = (
        format_compiled, make, 200, COMPILER_DEPTH + [((i18n.I18nCompileError,), ("more than 100 placeables",))])
CASES["CompiledCatalog.format arguments"] = (lambda args: compile_catalog("m = x\n", args),
                                             lambda n: '{"a": ' + nested_arrays(n) + "}", 4000, JSON_DEPTH)
CASES["CatalogCompiler.compile request"] = (
    lambda request: i18n.CatalogCompiler().compile(request),
    lambda n: '{"schema_version": 1, "active_locales": ' + nested_arrays(n) + "}", 4000, JSON_DEPTH)


def outcome(read, text):
    try:
        read(text)
        return "result"
    except template_formatter.TemplateFormatError as error:
        return f"{type(error).__name__}: [{error.code}] {error}"
    except Exception as error:  # reported to the parent, which judges it
        return f"{type(error).__name__}: {error}"


def refused_for_depth(found, refusal):
    if isinstance(refusal, list):
        return any(refused_for_depth(found, alternative) for alternative in refusal)
    types, phrases = refusal
    phrases = (phrases,) if isinstance(phrases, str) else phrases
    return any(found.startswith(kind.__name__ + ": ") for kind in types) and any(
        all(part in found for part in ((phrase,) if isinstance(phrase, str) else phrase)) for phrase in phrases)


def deepest_accepted(read, make, most, refusal):
    """The largest depth up to `most` that `read` does not refuse as too deep on this (the main) thread."""
    low, high = 0, most + 1
    while high - low > 1:
        middle = (low + high) // 2
        low, high = (low, middle) if refused_for_depth(outcome(read, make(middle)), refusal) else (middle, high)
    return low


def on_thread(size, work):
    """work() on a new thread with `size` bytes of stack, or "no result" if it raised.

    The caller waits on a lock the thread releases and asks for the interpreter lock only after the
    thread is done. With `threading.Thread`, start() wakes the caller while the thread is already deep
    in its call, and the thread then waits for the interpreter lock on a few hundred bytes more of its
    stack, as often as the scheduler makes it: the deepest nesting a call survives changed from run
    to run on a busy machine, and the cases at the edge of a stack need it the same every time."""
    found = ["no result"]
    done = _thread.allocate_lock()
    done.acquire()

    def run():
        try:
            found[0] = work()
        finally:
            done.release()

    threading.stack_size(size)
    try:
        _thread.start_new_thread(run, ())
    finally:
        threading.stack_size(0)
    done.acquire()
    return found[0]


def run_on_stack(size, read, text):
    if not size:
        return outcome(read, text)
    return on_thread(size, lambda: outcome(read, text))


def main(name):
    """Prints, for the deepest text accepted and the deepest tried, one line per stack: whether
    it read as on the main thread, was refused as too deep, or neither (with what it gave)."""
    read, make, most, refusal = CASES[name]
    deepest = deepest_accepted(read, make, most, refusal)
    on_threads = STACK_REFUSALS.get(name, refusal)
    for depth in (deepest, most):
        text = make(depth)
        expected = outcome(read, text)
        for size in STACKS:
            found = run_on_stack(size, read, text)
            verdict = "same" if found == expected else "too-deep" if refused_for_depth(found, on_threads) else "other"
            print(f"{depth} {size} {verdict} {found[:200]!r}", flush=True)


if __name__ == "__main__":
    main(sys.argv[1])
