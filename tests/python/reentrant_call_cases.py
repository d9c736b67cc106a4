"""Python code that a call of the module runs (a hook it reads, a method of an argument) and that
calls the module again, round after round (see test_reentrant_calls.py). Run as a script in a child
process, so that a crash ends the child and fails its case instead of the run:

    reentrant_call_cases.py CASE    one line per run: how deep the rounds went and how they ended

Each line is JSON: [stack in KiB (0: the main thread), the interpreter's recursion limit, rounds, verdict,
what the first call gave]; the verdict "recursion-limit" (the interpreter's RecursionError), "too-deep"
(refused in words that say the thread's stack is the cause), "result" or "other".
"""
import collections.abc
import json
import sys

from nelvo_core import _native
from nelvo_core._native import html_transform, i18n, template_formatter, template_parser
from nelvo_core._native import safe_eval as safe_eval_module

from thread_stack_cases import outcome, run_on_stack

# (stack in KiB, recursion limit): the smallest stack first, as a thread may be given the cached stack
# of an ended one up to four times its size; last the main thread under a limit its 8 MiB do not reach.
RUNS = [(256, 1000), (1024, 1000), (0, 1000), (0, 10_000)]
TOO_DEEP_FOR_STACK = "too deep for this thread's stack"
# Over 640 characters: the call reads the interpreter's integer digit limit.
LONG_EXPRESSION = "x + " * 200 + "x"
CATALOG_REQUEST = json.dumps({
    "schema_version": 1, "active_locales": ["en"], "packages": [{"name": "app", "source_locale": "en"}],
    "catalogs": [{"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": "en",
                  "source": "m = x\n"}]})

ROUNDS = [0]


def round_begins():
    ROUNDS[0] += 1


# Each case sets up its Python code and returns the first call. Every round is one Python frame
# (which the interpreter's recursion limit counts once) that calls the module itself.

def digit_limit_hook(function, text):
    """`function(text)`, where reading the integer digit limit calls it again."""
    limit = sys.get_int_max_str_digits

    def hook():
        round_begins()
        function(text)
        return limit()
    sys.get_int_max_str_digits = hook
    return lambda: function(text)


def with_index(function, arguments):
    """`function(*arguments(position))`, where reading the position as an int calls again."""
    class Position:
        def __index__(self):
            round_begins()
            function(*arguments(Position()))
            return 0
    return lambda: function(*arguments(Position()))


def with_sequence(function, arguments, method):
    """`function(*arguments(names))`, where the sequence's `method` calls again."""
    class Names(collections.abc.Sequence):
        def __len__(self):
            if method == "__len__":
                round_begins()
                function(*arguments(Names()))
            return 1

        def __getitem__(self, index):
            if index:
                raise IndexError(index)
            return "a"

        def __iter__(self):
            if method == "__iter__":
                round_begins()
                function(*arguments(Names()))
            yield "a"
    return lambda: function(*arguments(Names()))


def sequence_class_check():
    class Impostor:
        @property
        def __class__(self):  # read by the Sequence check
            round_begins()
            template_parser.TagRules([], [], Impostor())
            return list
    return lambda: template_parser.TagRules([], [], Impostor())


def numpy_bool():
    class Truth:
        def __bool__(self):
            round_begins()
            html_transform.transform_html("<p></p>", [], [], Truth())
            return True
    Truth.__name__ = "numpy.bool_"
    return lambda: html_transform.transform_html("<p></p>", [], [], Truth())


def token_not_equal():
    token = template_parser.Token("x", 0, 1, (1, 1))

    class Other:
        def __eq__(self, other):
            round_begins()
            return token != self
    return lambda: token != Other()


def compiled_catalog():
    return i18n.CatalogCompiler().compile(CATALOG_REQUEST)


def in_token(at):
    return "x", at, 1, (1, 1)


def in_line_col(at):
    return "x", 0, 1, (at, 1)


def in_slots(names):
    return [], [], names


CASES = {
    "safe_eval, sys.get_int_max_str_digits": lambda: digit_limit_hook(safe_eval_module.safe_eval, LONG_EXPRESSION),
    "parse_template, sys.get_int_max_str_digits": lambda: digit_limit_hook(
        template_parser.parse_template, "{{ " + LONG_EXPRESSION + " }}"),
    "Token start_index.__index__": lambda: with_index(template_parser.Token, in_token),
    "Token line_col.__index__": lambda: with_index(template_parser.Token, in_line_col),
    "TemplateElement[__index__]": lambda: with_index(template_parser.parse_template("x").elements[0].__getitem__,
                                                     lambda at: (at,)),
    "ParseDiagnostic unpickled, __index__": lambda: with_index(_native._rebuild_parse_diagnostic,
                                                               lambda at: ("c", "m", at, 1, 1, 1, 1, 2)),
    "CompiledCatalog.format_date year.__index__": lambda: with_index(compiled_catalog().format_date,
                                                                     lambda at: ("en", "d", at, 1, 1)),
    "TagRules sequence __iter__": lambda: with_sequence(template_parser.TagRules, in_slots, "__iter__"),
    "TagRules sequence __len__": lambda: with_sequence(template_parser.TagRules, in_slots, "__len__"),
    "TagRules sequence check, __class__": sequence_class_check,
    "mark_html root_attributes __iter__": lambda: with_sequence(html_transform.mark_html,
                                                                lambda names: ("<p></p>", names, "id"), "__iter__"),
    "finish_embedded_format results __iter__": lambda: with_sequence(
        template_formatter.finish_embedded_format,
        lambda names, plan=template_formatter.prepare_embedded_format("<p>x</p>"): (plan, names), "__iter__"),
    "CompiledCatalog.format_list values __iter__": lambda: with_sequence(compiled_catalog().format_list,
                                                                         lambda names: ("en", "l", names), "__iter__"),
    "transform_html check_end_names numpy.bool_": numpy_bool,
    "Token != other, __eq__": token_not_equal,
}


def verdict(found):
    if found == "result":
        return "result"
    if found.startswith("RecursionError: maximum recursion depth exceeded"):
        return "recursion-limit"
    return "too-deep" if TOO_DEEP_FOR_STACK in found else "other"


def main(name):
    saved_limit = sys.get_int_max_str_digits
    for size, recursion_limit in RUNS:
        ROUNDS[0] = 0
        first_call = CASES[name]()
        sys.setrecursionlimit(recursion_limit)
        try:
            found = run_on_stack(size << 10, lambda _: first_call(), None)
        finally:
            sys.get_int_max_str_digits = saved_limit
            sys.setrecursionlimit(1000)
        print(json.dumps([size, recursion_limit, ROUNDS[0], verdict(found), found[:300]]), flush=True)


if __name__ == "__main__":
    main(sys.argv[1])
