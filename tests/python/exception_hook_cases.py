"""Python code of our exception classes (a replaced __new__, __init__, __setattr__ or __getattribute__,
a property of a name the module writes or reads) that calls the module again while the module builds or pickles
the exception, round after round (see test_exception_hooks.py). Run as a script in a child process, so
that a crash ends the child and fails its case instead of the run:

    exception_hook_cases.py CLASS HOOK    one line per entry point and run
    exception_hook_cases.py edge CLASS HOOK    one line per stack: __reduce__ at the edge, patched

Each line of the first is JSON: [entry point, stack in KiB (0: the main thread), the interpreter's
recursion limit, rounds, verdict, what the first call gave], the verdict as in reentrant_call_cases.py,
or "not-an-exception" for the TypeError that refuses a __new__ returning what is not an exception. A
class that refuses the hook (an immutable type) prints one line: [null, HOOK, "refused"]. Each line of
the second is [stack in KiB, the deepest nesting under which __reduce__ answers unpatched, what it gave
there with HOOK set].
"""
import json
import pickle
import sys

from nelvo_core import _native
from nelvo_core._native import i18n, template_formatter

from reentrant_call_cases import CATALOG_REQUEST, ROUNDS, RUNS, round_begins, verdict
from stack_edge_cases import at_depth, deepest_answer
from thread_stack_cases import run_on_stack

NOT_AN_EXCEPTION = "should have returned an instance of BaseException, not <class 'int'>"

I18N_NAME = "nelvo_core.i18n.I18nCompileError"
FORMAT_NAME = "nelvo_core.template_formatter.TemplateFormatError"
CATALOG = i18n.CatalogCompiler().compile(CATALOG_REQUEST)
PLAN = template_formatter.prepare_embedded_format("<script>x</script>")
# Made before the hooks are set.
TO_PICKLE = {name: _native._rebuild_exception(name, ("m",)) for name in (I18N_NAME, FORMAT_NAME)}

# Each failing call, by the class it raises (or rebuilds): one for every binding that raises it.
ENTRY_POINTS = {
    "I18nCompileError": {
        "CatalogCompiler.compile": lambda: i18n.CatalogCompiler().compile("{"),
        "CatalogCompiler.compile_link_unit": lambda: i18n.CatalogCompiler().compile_link_unit("{"),
        "CatalogCompiler.analyze_source": lambda: i18n.CatalogCompiler().analyze_source("a.ftl", "m = {"),
        "CompiledCatalog.format": lambda: CATALOG.format("en", "missing"),
        "CompiledCatalog.resolve_json": lambda: CATALOG.resolve_json("en", "missing"),
        "CompiledCatalog.resolve_rich_json": lambda: CATALOG.resolve_rich_json("en", "missing", "{}", "[]"),
        "CompiledCatalog.format_number": lambda: CATALOG.format_number("en", "missing", "1"),
        "CompiledCatalog.format_date": lambda: CATALOG.format_date("en", "missing", 2000, 1, 1),
        "CompiledCatalog.parse_number_json": lambda: CATALOG.parse_number_json("en", "missing", "1"),
        "CompiledCatalog.browser_artifact_json": lambda: CATALOG.browser_artifact_json("en", "{"),
        "CompiledCatalog.browser_parser_artifact_json": lambda: CATALOG.browser_parser_artifact_json("zz-bad"),
        "_rebuild_exception": lambda: _native._rebuild_exception(I18N_NAME, ("m",)),
        "pickle.dumps": lambda: pickle.dumps(TO_PICKLE[I18N_NAME]),
    },
    "TemplateFormatError": {
        # A parse failure: the exception also carries a ParseDiagnostic.
        "format_template": lambda: template_formatter.format_template("<div>"),
        "prepare_embedded_format": lambda: template_formatter.prepare_embedded_format("<div>"),
        "finish_embedded_format": lambda: template_formatter.finish_embedded_format(PLAN, []),
        "_rebuild_exception": lambda: _native._rebuild_exception(FORMAT_NAME, ("m",)),
        "pickle.dumps": lambda: pickle.dumps(TO_PICKLE[FORMAT_NAME]),
    },
}
CLASSES = {"I18nCompileError": i18n.I18nCompileError, "TemplateFormatError": template_formatter.TemplateFormatError}


# Each hook, given the call it repeats, calls the module again (one round) before it does what the
# method it replaces does.

def init_hook(call):
    def __init__(self, *args):
        round_begins()
        call()
    return __init__


def setattr_hook(call):
    def __setattr__(self, name, value):
        round_begins()
        call()
    return __setattr__


def new_hook(call):
    def __new__(cls, *args):
        round_begins()
        call()
        return ValueError.__new__(cls, *args)
    return staticmethod(__new__)


def int_from_new(call):
    return staticmethod(lambda cls, *args: 5)


def getattribute_hook(call):
    def __getattribute__(self, name):
        if name == "args":  # read by __reduce__; the names pickle looks up before it are left alone
            round_begins()
            call()
        return BaseException.__getattribute__(self, name)
    return __getattribute__


def args_property(call):
    def read(self):
        round_begins()
        call()
        return BaseException.args.__get__(self)
    return property(read)


def code_property(call):
    def write(self, value):
        round_begins()
        call()
    return property(lambda self: "code", write)


# name -> (the method or attribute it replaces, the hook)
HOOKS = {
    "__init__": ("__init__", init_hook),
    "__setattr__": ("__setattr__", setattr_hook),
    # A data descriptor of a name the module writes runs without any slot of the class replaced.
    "a property named code": ("code", code_property),
    "__new__": ("__new__", new_hook),
    "__new__ returns an int": ("__new__", int_from_new),
    "__getattribute__": ("__getattribute__", getattribute_hook),
    # Read by __reduce__ through the class's own __getattribute__, which is not replaced.
    "a property named args": ("args", args_property),
}


def applies(hook, entry_point):
    """Whether the module runs the hook on this path: __getattribute__ and args only when it pickles,
    and a rebuilt exception gets its attributes from pickle, not from the module."""
    if hook in ("__getattribute__", "a property named args"):
        return entry_point == "pickle.dumps"
    writes = hook in ("__setattr__", "a property named code")
    return entry_point != "pickle.dumps" and not (writes and entry_point == "_rebuild_exception")


def exception_verdict(found):
    return "not-an-exception" if NOT_AN_EXCEPTION in found and found.startswith("TypeError: ") else verdict(found)


def main(class_name, hook):
    exception_class = CLASSES[class_name]
    method, make_hook = HOOKS[hook]
    for name, first_call in ENTRY_POINTS[class_name].items():
        if not applies(hook, name):
            continue
        try:
            setattr(exception_class, method, make_hook(first_call))
        except TypeError:
            print(json.dumps([None, hook, "refused"]), flush=True)
            return
        try:
            for size, recursion_limit in RUNS:
                ROUNDS[0] = 0
                sys.setrecursionlimit(recursion_limit)
                try:
                    found = run_on_stack(size << 10, lambda _: first_call(), None)
                finally:
                    sys.setrecursionlimit(1000)
                print(json.dumps([name, size, recursion_limit, ROUNDS[0], exception_verdict(found), found[:300]]),
                      flush=True)
        finally:
            delattr(exception_class, method)


EDGE_STACKS_KIB = [32, 64, 128]


def edge(class_name, hook):
    """__reduce__ of the class's own instance runs no Python code and answers as deep as its entry
    allows; with HOOK set it runs the hook, and there it asks for room for it first."""
    sample = TO_PICKLE[I18N_NAME if class_name == "I18nCompileError" else FORMAT_NAME]
    method, make_hook = HOOKS[hook]
    for size in EDGE_STACKS_KIB:
        deepest = deepest_answer(size << 10, lambda _: sample.__reduce__())
        setattr(CLASSES[class_name], method, make_hook(lambda: None))
        try:
            found = at_depth(size << 10, deepest, lambda _: sample.__reduce__())
        finally:
            delattr(CLASSES[class_name], method)
        print(json.dumps([size, deepest, found[:300]]), flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "edge":
        edge(*sys.argv[2:])
    else:
        main(*sys.argv[1:])
