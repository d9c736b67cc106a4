"""Calls on thread stacks of 32 to 128 KiB (see test_small_thread_stacks.py). Run as a script in a
child process, so that a crash ends the child and fails its case instead of the run:

    small_stack_cases.py resolve SHAPE      one line per stack and depth: how format and resolve_json went
    small_stack_cases.py small CASE         one line per stack: how a call needing little stack went
    small_stack_cases.py deep CASE          one line per stack: how a call deeper than the stack went
    small_stack_cases.py placed CASE        one line per stack: a message call, or its refusal's diagnostic
    small_stack_cases.py artifact SHAPE     one line per stack and depth: browser_artifact_json beside format
    small_stack_cases.py first-load CASE    one line per stack, locale and depth: how a first ICU load went

Each line is JSON: [stack in KiB, depth or null, verdict, what the call gave], the verdict "same" (as
on the main thread), "too-deep" (refused, in words that say the thread's stack is the cause) or "other".
"""
import json
import os
import sys

from nelvo_core._native import i18n, template_formatter, template_parser
from nelvo_core._native import safe_eval as safe_eval_module

from locale_entry_points import ENTRY_POINTS, formatting_catalog
from thread_stack_cases import (INT_PARAMETER, PLAIN_NUMBER, compile_template, nested_placeables, on_thread,
                                outcome, reference_chain, run_on_stack, text_catalog, typed_placeables,
                                typed_selects)

STACKS_KIB = [32, 48, 64, 72, 88, 128]
TOO_DEEP_FOR_STACK = "too deep for this thread's stack"
# Sanitizer frames are some times larger: in that build the template grammar's calls, which recurse
# on no input here, take more than 48 KiB before any of them asks the stack guard.
SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")
TEMPLATE_STACKS_KIB = [size for size in STACKS_KIB if size >= 64 or not SANITIZED]


def catalog_request(source, formats=None):
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [{"name": "app", "source_locale": "en"}],
               "catalogs": [{"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": "en",
                             "source": source}]}
    if formats is not None:
        request["formats"] = formats
    return json.dumps(request)


def compiled(source, formats=None):
    return i18n.CatalogCompiler().compile(catalog_request(source, formats))


# ----- resolution through chains and nests of 1 to 100 levels

def term_chain(n):
    return "m = { -t1 }\n" + "".join(f"-t{i} = {{ -t{i + 1} }}\n" for i in range(1, n)) + f"-t{n} = x\n"


def typed_chain(n):
    return ("m = { m1 }\n" + "".join(f"m{i} = {{ m{i + 1} }}\n" for i in range(1, n)) +
            INT_PARAMETER + f"m{n} = {{ {PLAIN_NUMBER} }}\n")


def select_chain(n):
    """Each message a select whose default variant references the next."""
    return (INT_PARAMETER + "m = { $a ->\n [one] x\n *[other] { m1 }\n}\n" +
            "".join(INT_PARAMETER + f"m{i} = {{ $a ->\n [one] x\n *[other] {{ m{i + 1} }}\n}}\n"
                    for i in range(1, n)) +
            INT_PARAMETER + f"m{n} = {{ {PLAIN_NUMBER} }}\n")


INT_ARGUMENT = '{"a": {"type": "int", "value": "3"}}'
SHAPES = {
    "message chain": (reference_chain, "{}"),
    "term chain": (term_chain, "{}"),
    "nested placeables": (nested_placeables, "{}"),
    "nested selects": (typed_selects, INT_ARGUMENT),
    "typed chain": (typed_chain, INT_ARGUMENT),
    "select chain": (select_chain, INT_ARGUMENT),
}
FORMATS = {"number": {"plain": {}}}


def refused_for_stack(found):
    """I18N_FORMAT, the error of a message the resolver could not format, saying why."""
    return found.startswith("I18nCompileError: message format failed: [") and TOO_DEEP_FOR_STACK in found


def resolve(shape):
    make, args = SHAPES[shape]
    for depth in range(1, 101):
        try:
            catalog = compiled(make(depth), FORMATS)
        except i18n.I18nCompileError:
            print(json.dumps([None, depth, "uncompiled", ""]), flush=True)
            continue
        calls = {"format": lambda a: catalog.format("en", "m", a), "resolve_json": lambda a: catalog.resolve_json(
            "en", "m", a)}
        for name, call in calls.items():
            expected = outcome(call, args)
            for size in STACKS_KIB:
                found = run_on_stack(size << 10, call, args)
                verdict = ("same" if found == expected else
                           "too-deep" if refused_for_stack(found) else "other")
                print(json.dumps([size, depth, verdict, f"{name}: {found[:300]}"]), flush=True)


# ----- calls that need little stack, and calls deeper than a small stack

SMALL_CATALOG = "m = Hello { $name }\nn = { m }, { -brand }\n-brand = Nelvo\n"
SMALL_PAGE = "<div class='a'>\n<p>{{ x }}</p>\n<ul><li n-for='y in ys'>{{ y.name }}</li></ul>\n</div>\n"
STR_ARGUMENT = '{"name": {"type": "str", "value": "N"}}'

SMALL = {
    "compile plain": lambda: compiled("plain = x\n").format("en", "plain"),
    "compile and format a small catalog": lambda: compiled(SMALL_CATALOG).format("en", "n", STR_ARGUMENT),
    "safe_eval": lambda: safe_eval_module.safe_eval("x"),
    "parse_template": lambda: template_parser.parse_template(SMALL_PAGE),
    "compile_template": lambda: compile_template(SMALL_PAGE),
    "format_template": lambda: template_formatter.format_template("<p>{{x}}</p>"),
    "format_template of a small page": lambda: template_formatter.format_template(SMALL_PAGE),
    "prepare_embedded_format": lambda: template_formatter.prepare_embedded_format(SMALL_PAGE).formatted_source,
    "TextCatalog": lambda: text_catalog("m = x\n"),
    "browser_artifact_json": lambda: compiled(SMALL_CATALOG).browser_artifact_json("en", '{"outputs":["n"]}'),
    "prepare_embedded_format as deep as format_template": lambda: prepare_as_deep_as_format(),
}


def browser_artifact(source):
    return compiled(source).browser_artifact_json("en", '{"outputs":["m"]}')


def tags(n):
    return "<div>" * n + "x" + "</div>" * n


def compile_placed(source):
    """Compiles and formats `m`; a refusal says where its diagnostic places it."""
    try:
        return compiled(source).format("en", "m")
    except i18n.I18nCompileError as error:
        place = json.loads(error.diagnostic_json)
        raise i18n.I18nCompileError(f"{error} placed at {place['path']}:{place['line']}:{place['column']} "
                                    f"in {place['message_id']}") from None


def template_placed(format_call):
    """`format_call` of pages nested 1 to 60 levels, the first refusal saying which text of its
    page its range covers: every small stack meets its deepest page on one of them, in whichever
    of the formatter's passes that is."""
    def call(_):
        for depth in range(1, 61):
            source = tags(depth)
            try:
                format_call(source)
            except template_formatter.TemplateFormatError as error:
                where = f"placed at {source[slice(*error.range)]!r}" if error.range else "placed nowhere"
                raise RuntimeError(f"[{error.code}] {error} {where}") from None
    return call


# name -> (call, text, texts a stack refusal must not hold): each text nests less deep than every limit
# of the entry point's own, so the main thread reads it and a small enough stack must say it is the cause.
DEEP = {
    "compile nested placeables": (lambda source: compiled(source).format("en", "m"), nested_placeables(90),
                                  ["nested more than"]),
    "TextCatalog nested placeables": (text_catalog, "m = " + "{ " * 90 + "x" + " }" * 90 + "\n", ["nested more than"]),
    "compile nested selects": (lambda source: compiled(source, FORMATS).format("en", "m", INT_ARGUMENT),
                               typed_selects(45), ["nested more than"]),
    "browser_artifact_json nested placeables": (browser_artifact, nested_placeables(90), ["nested more than"]),
    "safe_eval parentheses": (safe_eval_module.safe_eval, "(" * 190 + "y" + ")" * 190,
                              ["nested too deeply", "too many nested"]),
    "safe_eval calls": (safe_eval_module.safe_eval, "f(" * 150 + "y" + ")" * 150,
                        ["nested too deeply", "too many nested"]),
    "format_template divs": (template_formatter.format_template, tags(400), ["are open"]),
    "prepare_embedded_format divs": (
        lambda source: template_formatter.prepare_embedded_format(source).formatted_source, tags(400), ["are open"]),
    "parse_template calls": (template_parser.parse_template, "{{" + "f(" * 150 + "y" + ")" * 150 + "}}",
                             ["nested too deeply", "too many nested"]),
    "compile nested placeables, placed": (compile_placed, nested_placeables(90), ["nested more than"]),
    "format_template divs, placed": (template_placed(template_formatter.format_template), None, ["are open"]),
    "prepare_embedded_format divs, placed": (
        template_placed(lambda source: template_formatter.prepare_embedded_format(source).formatted_source), None,
        ["are open"]),
}
# Under a sanitizer's margin, a small stack may have too little room for the template parser or the
# formatter's passes to begin: refused for the whole page, placed nowhere.
WHOLE_PAGE_REFUSALS = (["template is too deep for this thread's stack placed nowhere",
                        "Template is too deep for this thread's stack to be formatted. placed nowhere"]
                       if SANITIZED else [])
# name -> texts a stack refusal of a DEEP case must hold one of besides: where in the caller's input it is.
PLACES = {
    # The compile's refusals name where they were: the parser's at the placeable, the compiler's
    # later walks at the message (sanitizer frames may leave too little stack to read the request,
    # placed in its text); the message call's walk is placed at the message by its diagnostic.
    "compile nested placeables, placed": ["in app.ftl at line 1 column ", "placed at app.ftl:1:",
                                          "could not read compile request: nested too deep for this thread's "
                                          "stack at line 1 column"],
    "format_template divs, placed": ["placed at '<div>'"] + WHOLE_PAGE_REFUSALS,
    "prepare_embedded_format divs, placed": ["placed at '<div>'"] + WHOLE_PAGE_REFUSALS,
}


# name -> how a stack refusal of an i18n case begins: the front ends' (the Fluent parser's, the JSON
# reader's, a walk's) are RecursionError, never a verdict's type or code (TextCatalog's ValueError,
# I18N_FTL_SYNTAX, I18N_REQUEST_JSON); a message call's walk is I18N_FORMAT at its message.
COMPILE_REFUSALS = ("RecursionError: ", "I18nCompileError: message format failed: [")
REFUSAL_STARTS = {
    "compile plain": COMPILE_REFUSALS,
    "compile and format a small catalog": COMPILE_REFUSALS,
    "TextCatalog": ("RecursionError: ",),
    "browser_artifact_json": COMPILE_REFUSALS,
    "compile nested placeables": COMPILE_REFUSALS,
    "TextCatalog nested placeables": ("RecursionError: ",),
    "compile nested selects": COMPILE_REFUSALS,
    "browser_artifact_json nested placeables": COMPILE_REFUSALS,
    "compile nested placeables, placed": COMPILE_REFUSALS,
}


def refused_for_the_stack(name, found):
    return TOO_DEEP_FOR_STACK in found and found.startswith(REFUSAL_STARTS.get(name, ""))


def prepare_as_deep_as_format():
    """Pages nested 1 to 60 levels: prepare_embedded_format, which formats as format_template does,
    refuses none that format_template formats on the same stack."""
    for depth in range(1, 61):
        try:
            template_formatter.format_template(tags(depth))
        except template_formatter.TemplateFormatError:
            return
        template_formatter.prepare_embedded_format(tags(depth))


# ----- the template road under every depth of C-level Python frames

EMBEDDED_PAGE = SMALL_PAGE + "<script>\n  const a = 1;\n    f(a);\n</script>\n<style>\n p { color: red }\n</style>\n"
ENTRY_REFUSAL = "RecursionError: this call is too deep for this thread's stack"
# The formatter's own kind for a refusal for the stack; the others raise RecursionError.
FORMAT_REFUSAL = "TemplateFormatError: [nelvo.format.unsupported] "
SWEEP_STACKS_KIB = [64] if SANITIZED else [32, 64, 128]


def finish_call(page):
    plan = template_formatter.prepare_embedded_format(page)
    replies = [("formatted", plan.id, request[0], request[4] + "\n", "provider", None) for request in plan.requests]
    return lambda: template_formatter.finish_embedded_format(plan, replies)


# name -> (makes the call on the main thread, how its refusal for the stack begins)
SWEEPS = {
    "finish_embedded_format": (lambda: finish_call(EMBEDDED_PAGE), FORMAT_REFUSAL),
    "prepare_embedded_format": (
        lambda: lambda: template_formatter.prepare_embedded_format(EMBEDDED_PAGE).formatted_source, FORMAT_REFUSAL),
    "format_template": (lambda: lambda: template_formatter.format_template(SMALL_PAGE), FORMAT_REFUSAL),
    "parse_template": (lambda: lambda: template_parser.parse_template(SMALL_PAGE), "RecursionError: "),
    "compile_template": (lambda: lambda: compile_template(SMALL_PAGE), "RecursionError: "),
    "safe_eval": (lambda: lambda: safe_eval_module.safe_eval("f'{a!r:>{w}}' + [y for x in xs for y in x if y]"),
                  "RecursionError: "),
}


def answer(call):
    """What `call` answered, or its error as `outcome` words it."""
    try:
        return f"answer: {call()!r}"
    except template_formatter.TemplateFormatError as error:
        return f"{type(error).__name__}: [{error.code}] {error}"
    except Exception as error:
        return f"{type(error).__name__}: {error}"


def sweep(name):
    """On each stack, the call under every depth of C-level Python frames from none until its entry
    refuses, all in this child: a crash at any depth ends it."""
    make, refusal = SWEEPS[name]
    call = make()
    expected = answer(call)
    for size in SWEEP_STACKS_KIB:
        for depth in range(MOST_NESTING * 2):
            found = on_thread(size << 10, lambda: nested(depth, lambda: answer(call)))
            verdict = ("same" if found == expected else "entry" if found == ENTRY_REFUSAL else
                       "too-deep" if found.startswith(refusal) and TOO_DEEP_FOR_STACK in found else "other")
            print(json.dumps([size, depth, verdict, found[:300]]), flush=True)
            if verdict == "entry":
                break


def small(name):
    call = SMALL[name]
    expected = outcome(lambda _: call(), None)
    for size in TEMPLATE_STACKS_KIB:
        found = run_on_stack(size << 10, lambda _: call(), None)
        verdict = "same" if found == expected else "too-deep" if refused_for_the_stack(name, found) else "other"
        print(json.dumps([size, None, verdict, found[:300]]), flush=True)


def deep(name):
    call, text, forbidden = DEEP[name]
    expected = outcome(call, text)
    for size in TEMPLATE_STACKS_KIB:
        found = run_on_stack(size << 10, call, text)
        refused = (refused_for_the_stack(name, found) and not any(part in found for part in forbidden) and
                   any(place in found for place in PLACES.get(name, [""])))
        verdict = "same" if found == expected else "too-deep" if refused else "other"
        print(json.dumps([size, None, verdict, found[:300]]), flush=True)


# ----- a message call refused for the stack names the message asked for and its place

def slot_term_chain(n):
    """A Slot beside a chain of terms, for resolve_rich_json."""
    return ("# @param {Slot} $s\nm = { $s } { -t1 }\n" + "".join(f"-t{i} = {{ -t{i + 1} }}\n" for i in range(1, n)) +
            f"-t{n} = x\n")


def attribute_chain(n):
    return "m = x\n    .title = { m1 }\n" + "".join(f"m{i} = {{ m{i + 1} }}\n" for i in range(1, n)) + f"m{n} = x\n"


def placed_diagnostic(output, message_id, start, line, column):
    return {"code": "I18N_FORMAT",
            "message": f'message format failed: [placeables in "{output}" are too deep for this thread\'s stack]',
            "path": "app.ftl", "start": start, "end": start + len(output.rpartition(".")[2]), "line": line,
            "column": column, "message_id": message_id, "related": []}


# name -> (source, the call, the diagnostic of its refusal on a stack too small for it)
PLACED = {
    "format nested placeables": (nested_placeables(95), lambda catalog: catalog.format("en", "m"),
                                 placed_diagnostic("m", "m", 0, 1, 1)),
    "resolve_json message chain": ("# chained\n" + reference_chain(99), lambda catalog: catalog.resolve_json("en", "m"),
                                   placed_diagnostic("m", "m", 10, 2, 1)),
    "resolve_rich_json term chain": (slot_term_chain(98),
                                     lambda catalog: catalog.resolve_rich_json("en", "m", "{}", '["s"]'),
                                     placed_diagnostic("m", "m", 19, 2, 1)),
    "format attribute chain": (attribute_chain(99), lambda catalog: catalog.format("en", "m", "{}", "title"),
                               placed_diagnostic("m.title", "m", 11, 2, 6)),
}


def placed(name):
    source, call, _ = PLACED[name]
    catalog = compiled(source)  # on the main thread: only the message call runs on each stack

    def diagnosed(_):
        try:
            return call(catalog)
        except i18n.I18nCompileError as error:
            return json.loads(error.diagnostic_json)

    expected = diagnosed(None)
    for size in TEMPLATE_STACKS_KIB:
        found = []
        run_on_stack(size << 10, lambda _: found.append(diagnosed(None)), None)
        verdict = "same" if found[0] == expected else "refused" if isinstance(found[0], dict) else "other"
        print(json.dumps([size, None, verdict, found[0]]), flush=True)


# ----- browser_artifact_json on every stack where format formats

ARTIFACT_SHAPES = {"nested placeables": (nested_placeables, "{}"), "nested selects": (typed_selects, INT_ARGUMENT),
                   "message chain": (reference_chain, "{}"), "typed placeables": (typed_placeables, INT_ARGUMENT)}


def artifact(shape):
    make, args = ARTIFACT_SHAPES[shape]
    for depth in range(1, 101):
        try:
            catalog = compiled(make(depth), FORMATS)  # on the main thread
        except i18n.I18nCompileError:
            continue
        calls = [lambda _: catalog.format("en", "m", args),
                 lambda _: catalog.browser_artifact_json("en", '{"outputs":["m"]}')]
        expected = [outcome(call, None) for call in calls]
        for size in TEMPLATE_STACKS_KIB:
            formatted, cut = [run_on_stack(size << 10, call, None) for call in calls]
            verdict = ("same" if cut == expected[1] else
                       "other" if TOO_DEEP_FOR_STACK not in cut else
                       "refused with format" if formatted != expected[0] else "refused alone")
            print(json.dumps([size, depth, verdict, f"format: {formatted[:150]}; artifact: {cut[:150]}"]), flush=True)


# ----- a first load of a locale's data from ICU, under C-level Python frames

# Under the sanitizer a first load is refused on 32 and 48 KiB, and each depth forks a child: one
# stack and one locale there keep the run short.
FIRST_LOAD_STACKS_KIB = [64] if SANITIZED else [32, 48, 64]
FIRST_LOAD_LOCALES = ["ar-EG"] if SANITIZED else ["ar-EG", "en"]
# name -> call(catalog, locale): each loads data of its own kind from ICU the first time it meets a locale.
FIRST_LOADS = ENTRY_POINTS
# The same call with a text no locale parser reads: the same Python work, refused before ICU loads anything.
NO_LOCALE = "!"


def nested(depth, leaf):
    """`leaf()` under `depth` levels of C-level Python frames."""
    if depth == 0:
        return leaf()
    return list(map(lambda _: nested(depth - 1, leaf), [0]))[0]


def in_forked_child(size, depth, call):
    """The outcome of `call` at `depth` on a thread of `size` bytes, in a forked child, so that ICU's
    caches are as cold as the parent left them; a crash is "signal N"."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        found = on_thread(size, lambda: nested(depth, lambda: outcome(call, None)))
        os.write(write_end, found.encode()[:1000])
        os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        found = pipe.read().decode()
    _, status = os.waitpid(pid, 0)
    return f"signal {os.WTERMSIG(status)}" if os.WIFSIGNALED(status) else found


MOST_NESTING = 200


def deepest_nesting(size, call):
    """The deepest nesting of C-level Python frames, up to MOST_NESTING, that `call` survives on a
    thread of `size` bytes: the fewer the frames, the more room, so a search by halves finds it."""
    survived, crashed = -1, MOST_NESTING + 1
    while crashed - survived > 1:
        depth = (survived + crashed) // 2
        if in_forked_child(size, depth, call).startswith("signal"):
            crashed = depth
        else:
            survived = depth
    return survived


def first_load(name):
    """For each stack: the deepest nesting the call survives refused before ICU (the same Python work
    alone), then at every depth up to it the call's first load in each locale, in a fresh child."""
    call = FIRST_LOADS[name]
    catalog = formatting_catalog("ja")  # compiled for a locale the children never load
    for size in FIRST_LOAD_STACKS_KIB:
        alone = deepest_nesting(size << 10, lambda _: call(catalog, NO_LOCALE))
        print(json.dumps([size, None, alone, "alone", ""]), flush=True)
        for locale in FIRST_LOAD_LOCALES:
            for depth in range(alone + 1):
                found = in_forked_child(size << 10, depth, lambda _: call(catalog, locale))
                verdict = ("loaded" if found == "result" else "too-deep" if TOO_DEEP_FOR_STACK in found else
                           "crash" if found.startswith("signal") else "other")
                print(json.dumps([size, locale, depth, verdict, found[:300]]), flush=True)


if __name__ == "__main__":
    {"resolve": resolve, "small": small, "deep": deep, "placed": placed, "artifact": artifact,
     "first-load": first_load, "sweep": sweep}[sys.argv[1]](sys.argv[2])
