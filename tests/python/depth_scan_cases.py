"""Every call of a callable under every depth of C-level Python frames on a small stack, from none
until the call is refused on entry (see test_depth_scan.py). Run as a script in a child process, so
that a crash ends the child and fails its case instead of the run:

    depth_scan_cases.py STACK CALLABLE...   [--after CALLABLE CALL DEPTH]

STACK is "thread-KIB", a thread of KIB KiB, or "main-KIB", the main thread of a child the parent
started under `ulimit -s KIB`. First each call's outcome on a stack with room for it (the main
thread's, or where the main thread is the small stack, a thread of 64 MiB's) is taken; then each
call runs under 0, 1, 2, ... levels of `nested` until it is refused on entry three levels in a row,
or, for a call that asks for no room (one that returns its receiver), until five levels past the
first refusal of a plain function. Each depth runs on a new thread (on the main thread, from the same
frame each time). `--after` resumes past the depth of a call where an earlier child crashed. Each
line is JSON:

    ["at", callable, call, depth]      before each call, so that a crash names where it was
    ["scanned", callable, call, its first entry refusal, [[first depth, last depth, verdict, outcome]...]]
    ["wrong", callable, call, first depth, last depth, verdict, outcome, the main thread's outcome]
    ["done"]

The verdict of an outcome is "same" (the main thread's answer), "refused" (a refusal for the stack of
the type and words STACK_REFUSALS allows) or a fault: "other" (another answer) or "python-code" (a
refusal for Python code the call does not run).
"""
import gc
import importlib
import json
import os
import sys

from nelvo_core._native import i18n, template_formatter
from thread_stack_cases import on_thread

STACK_WORDS = "too deep for this thread's stack"
ENTRY_REFUSAL = "this call is too deep for this thread's stack"
PYTHON_CODE_REFUSAL = "calling "
SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")

# ----- the contract: what a call may raise instead of the main thread's answer where the stack
# lacks room, as (exception type, code or None), each with STACK_WORDS in its text. Every callable
# may raise RecursionError: its entry's refusal, "calling X is too deep ..." where it runs Python
# code X of an argument (PythonCode rows only), and the refusals of the front ends that recurse
# (the Fluent parser, the JSON reader, a walk over a parsed text), which are never a verdict on
# the input: not I18N_FTL_SYNTAX, I18N_REQUEST_JSON, I18N_ARGUMENT_JSON or TextCatalog's ValueError.
FORMATTER_REFUSAL = [("TemplateFormatError", "nelvo.format.unsupported")]
# A message whose placeables the stack cannot walk.
WALK_REFUSAL = [("I18nCompileError", "I18N_FORMAT")]
STACK_REFUSALS = {
    "template_formatter.format_template": FORMATTER_REFUSAL,
    "template_formatter.prepare_embedded_format": FORMATTER_REFUSAL,
    "template_formatter.finish_embedded_format": FORMATTER_REFUSAL,
    "i18n.CompiledCatalog.format": WALK_REFUSAL,
    "i18n.CompiledCatalog.resolve_json": WALK_REFUSAL,
    "i18n.CompiledCatalog.resolve_rich_json": WALK_REFUSAL,
}
EVERY_CALLABLE = [("RecursionError", None)]
# I18N_FORMAT_DATA "loading locale data is too deep for this thread's stack" is a refusal only where
# a load of a locale's data may happen: each call first runs where there is room, which loads what it
# needs, so only in the calls marked as they that may load however often they run (MayLoad rows).
LOAD_REFUSAL = [("I18nCompileError", "I18N_FORMAT_DATA")]


def refusals_of(path, flags):
    return EVERY_CALLABLE + STACK_REFUSALS.get(path, []) + (LOAD_REFUSAL if "may load" in flags else [])


def verdict(path, flags, found, expected):
    if found == expected:
        return "same"
    if found[0] != "raised" or STACK_WORDS not in found[2]:
        return "other"
    kind = (found[1], found[3])
    if kind == ("RecursionError", None) and found[2].startswith(PYTHON_CODE_REFUSAL) and "python code" not in flags:
        return "python-code"
    return "refused" if kind in refusals_of(path, flags) else "other"


# ----- what a call gave, as the main thread compares it

def described(value):
    """`value` as JSON-able data that compares equal exactly when the values are the same."""
    if isinstance(value, BaseException):
        return raised(value)
    if isinstance(value, str):
        return value
    if isinstance(value, (tuple, list)):
        return [type(value).__name__, [described(item) for item in value]]
    if isinstance(value, dict):
        return ["dict", [[described(key), described(item)] for key, item in value.items()]]
    if isinstance(value, i18n.CompiledCatalog):
        return ["CompiledCatalog", value.artifact_json()]
    if isinstance(value, i18n.TextCatalog):
        return ["TextCatalog", value.origin, described(value.entries())]
    if isinstance(value, i18n.CatalogCompiler):
        return ["CatalogCompiler"]
    if isinstance(value, template_formatter._EmbeddedFormatPlan):
        return ["_EmbeddedFormatPlan", value.id, value.formatted_source, described(value.requests),
                described(value.notices)]
    return [type(value).__qualname__, repr(value)]


def raised(error):
    """An exception's type, text, codes and fields, and the types of what it chains."""
    fields = {name: described(getattr(error, name)) for name in ("message", "range", "diagnostic", "diagnostic_json",
                                                                  "__notes__") if hasattr(error, name)}
    return ["raised", type(error).__qualname__, str(error), getattr(error, "code", None), fields,
            [type(error.__cause__).__qualname__, type(error.__context__).__qualname__]]


def outcome(call, made):
    """What `call(made)` gave: ("ok", value) or ("raised", error), described where it is read."""
    try:
        return "ok", call(made)
    except Exception as error:  # judged by the caller
        return "raised", error


def described_outcome(result):
    status, value = result
    return raised(value) if status == "raised" else ["ok", described(value)]


def is_entry_refusal(found):
    return found[:3] == ["raised", "RecursionError", ENTRY_REFUSAL]


# ----- the scan

def nested(depth, leaf):
    """`leaf()` under `depth` levels of C-level Python frames (map calls the lambda from C)."""
    return leaf() if depth == 0 else list(map(lambda _: nested(depth - 1, leaf), [0]))[0]


def runner(stack):
    """run(depth, call, made): the outcome of `call` under `depth` levels on STACK."""
    kind, size = stack.split("-")
    if kind == "thread":
        return lambda depth, call, made: on_thread(int(size) << 10, lambda: nested(depth, lambda: outcome(call, made)))
    return lambda depth, call, made: nested(depth, lambda: outcome(call, made))


def emit(*line):
    print(json.dumps(line), flush=True)


def clipped(found):
    """`found` with its texts cut to a length a report can show."""
    if isinstance(found, str):
        return found if len(found) <= 300 else found[:300] + "..."
    return [clipped(item) for item in found] if isinstance(found, list) else found


def first_entry_refusal(run, call):
    depth = 0
    while not is_entry_refusal(described_outcome(run(depth, call, None))):
        depth += 1
    return depth


def scan(path, name, row, run, expected, deepest, start, table):
    """Runs one call at each depth from `start`, then writes what it found."""
    make, call, flags = table.parts(row)
    bands, in_a_row, depth, refused_at = [], 0, start, None
    while in_a_row < 3 and depth <= deepest:
        emit("at", path, name, depth)
        found = described_outcome(run(depth, call, make() if make else None))
        judged = verdict(path, flags, found, expected)
        if is_entry_refusal(found):
            in_a_row += 1
            refused_at = depth if refused_at is None else refused_at
        else:
            in_a_row, refused_at = 0, None
        if bands and bands[-1][2:] == [judged, found]:
            bands[-1][1] = depth
        else:
            bands.append([depth, depth, judged, found])
        depth += 1
    for first, last, judged, found in bands:
        if judged not in ("same", "refused"):
            emit("wrong", path, name, first, last, judged, clipped(found), clipped(expected))
    emit("scanned", path, name, refused_at, [band[:3] + [clipped(band[3])] for band in bands])


def main(stack, paths, after=None):
    sys.setrecursionlimit(100_000)
    run = runner(stack)
    # Where the main thread is the small stack, what the calls are given is made, and their answers
    # taken, on a thread with room.
    roomy = (lambda work: on_thread(64 << 20, work)) if stack.startswith("main") else (lambda work: work())
    table = roomy(lambda: importlib.import_module("depth_scan_calls"))
    # What the table made is freed by no one: destroying a catalog's deep trees would take more of a
    # small main thread than the calls themselves (so the child ends without tearing it down).
    roomy(gc.collect)
    gc.freeze()
    rows = [(path, name, row) for path in paths for name, row in table.calls_of(path).items()]
    expected = {}
    for path, name, row in rows:
        make, call, _ = table.parts(row)
        expected[path, name] = roomy(lambda: described_outcome(outcome(call, make() if make else None)))
    # Every entry asks for the same room: past the depth where a plain function is refused, each
    # is refused within a few levels (a slot's wrapper or a method's binding takes a frame or two).
    deepest = first_entry_refusal(run, lambda _: i18n.locale_direction("en")) + 5
    skipping = after is not None
    for path, name, row in rows:
        start = 0
        if skipping:
            if [path, name] != after[:2]:
                continue
            skipping, start = False, int(after[2]) + 1
        scan(path, name, row, run, expected[path, name], deepest, start, table)
    emit("done")
    os._exit(0)


if __name__ == "__main__":
    arguments = sys.argv[1:]
    resume = None
    if "--after" in arguments:
        at = arguments.index("--after")
        resume, arguments = arguments[at + 1:at + 4], arguments[:at]
    main(arguments[0], arguments[1:], resume)
