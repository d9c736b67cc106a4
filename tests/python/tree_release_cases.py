"""Catalogs as deep as the compiler takes them, dropped at the very end of a small thread's stack (see
test_tree_release.py). Run as a script in a child process, so that a crash ends the child and fails
its case instead of the run:

    tree_release_cases.py HOLDER    one line per shape: [shape, nesting, how dropping the deep tree went]

A tree is dropped wherever its last owner lets go of it, where no stack guard can refuse. Under the
deepest nesting of C-level Python frames at which dropping a shallow twin of a tree survives, less
than one frame's room is left below the drop: the deep tree dropped there survives only if its
release takes the frames of its twin's, whatever its depth.
"""
import json
import sys

from nelvo_core._native import i18n

from small_stack_cases import FORMATS, INT_ARGUMENT, catalog_request, deepest_nesting, in_forked_child
from thread_stack_cases import INT_PARAMETER, nested_placeables, typed_selects

STACK = 64 << 10
# Deep enough that a release that recursed a few levels and then kept a list of its own uses it.
TWIN_DEPTH = 10


def nested_calls(n):
    """Parsed and kept in the compiler's cache, then refused: NUMBER takes one variable."""
    return INT_PARAMETER + "m = { " + "NUMBER(" * (n - 1) + "$a" + ")" * (n - 1) + " }\n"


# shape -> (the source of a given depth, the deepest the compiler takes, its arguments)
SHAPES = {
    "nested placeables": (nested_placeables, 100, "{}"),
    "nested selects": (typed_selects, 49, INT_ARGUMENT),
    "nested calls": (nested_calls, 100, None),
}


def compiled_catalog(source, args):
    catalog = i18n.CatalogCompiler().compile(catalog_request(source, FORMATS))
    catalog.format("en", "m", args)
    return catalog


def catalog_compiler(source, _):
    compiler = i18n.CatalogCompiler()
    try:
        compiler.compile(catalog_request(source, FORMATS))
    except i18n.I18nCompileError:
        pass
    return compiler


# holder -> (what holds the tree of a source, the shapes it can hold)
HOLDERS = {
    "compiled catalog": (compiled_catalog, [shape for shape, (_, _, args) in SHAPES.items() if args is not None]),
    "catalog compiler": (catalog_compiler, list(SHAPES)),
}


def dropped(holder, shape):
    build, _ = HOLDERS[holder]
    make, deepest, args = SHAPES[shape]
    twin, deep = 0, 1
    held = [build(make(TWIN_DEPTH), args), build(make(deepest), args)]

    def drop(index):
        del held[index]  # the only reference: in a forked child, its copy of it

    nesting = deepest_nesting(STACK, lambda _: drop(twin))
    return [shape, nesting, in_forked_child(STACK, nesting, lambda _: drop(deep))]


if __name__ == "__main__":
    holder = sys.argv[1]
    for shape in HOLDERS[holder][1]:
        print(json.dumps(dropped(holder, shape)), flush=True)
