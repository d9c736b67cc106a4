"""Constructors called by pickle's NEWOBJ_EX, which hands them its own keyword dict: the conversion
of an earlier argument runs Python code that empties the dict, and the later values lived only
there (see test_argument_binding.py). Run as a script in a child process, so that a crash ends the
child and fails the test instead of the run:

    emptied_keyword_cases.py    one JSON line per case: [case, what the constructor gave]
"""
import collections.abc
import io
import json
import pickle

from nelvo_core._native import template_parser


class Emptying(collections.abc.Sequence):
    """Empties `self.d`, the keyword dict it is an argument in, when read as an int or a sequence."""

    def __index__(self):
        self.d.clear()
        return 0

    def __len__(self):
        self.d.clear()
        return 0

    def __getitem__(self, index):
        raise IndexError(index)


def text(value):
    data = value.encode()
    return pickle.SHORT_BINUNICODE + bytes([len(data)]) + data


def global_name(name):
    return pickle.GLOBAL + b"m\n" + name.encode() + b"\n"


# The dict is the first object the stream memoizes: the Emptying object's state refers to it.
EMPTYING = (global_name("Emptying") + pickle.EMPTY_TUPLE + pickle.REDUCE
            + pickle.EMPTY_DICT + text("d") + pickle.BINGET + b"\x00" + pickle.SETITEM + pickle.BUILD)
# Values made anew by the stream, which only the dict holds: an int past the small-int cache,
# lists.
LARGE_INT = pickle.LONG1 + b"\x06" + (2**40).to_bytes(6, "little")
TEXT_LIST = pickle.EMPTY_LIST + pickle.MARK + text("a") + text("b") + pickle.APPENDS
GROUP_LIST = pickle.EMPTY_LIST + pickle.MARK + TEXT_LIST + pickle.APPENDS
EMPTY_LIST = pickle.EMPTY_LIST
LINE_COL = pickle.BININT1 + b"\x01" + pickle.BININT1 + b"\x02" + pickle.TUPLE2


def newobj_ex(class_name, keywords):
    """The stream of `class_name(**keywords)` with NEWOBJ_EX; `keywords` maps names to value opcodes."""
    items = b"".join(text(name) + value for name, value in keywords.items())
    return (pickle.PROTO + b"\x04" + global_name(class_name) + pickle.EMPTY_TUPLE + pickle.EMPTY_DICT + pickle.MEMOIZE
            + pickle.MARK + items + pickle.SETITEMS + pickle.NEWOBJ_EX + pickle.STOP)


CASES = {
    "Token, start_index.__index__": newobj_ex(
        "Token", {"content": text("x"), "start_index": EMPTYING, "end_index": LARGE_INT, "line_col": LINE_COL}),
    "TagRules, allowed_attrs.__len__": newobj_ex(
        "TagRules", {"allowed_attrs": EMPTYING, "required_attrs": GROUP_LIST, "required_slots": TEXT_LIST}),
    "Template, elements.__len__": newobj_ex(
        "Template", {"elements": EMPTYING, "comments": EMPTY_LIST, "used_variables": EMPTY_LIST,
                     "slots": EMPTY_LIST}),
}


class Unpickler(pickle.Unpickler):
    def find_class(self, module, name):
        return Emptying if name == "Emptying" else getattr(template_parser, name)


def main():
    for name, stream in CASES.items():
        try:
            found = repr(Unpickler(io.BytesIO(stream)).load())
        except Exception as error:
            found = f"{type(error).__name__}: {error}"
        print(json.dumps([name, found]), flush=True)


if __name__ == "__main__":
    main()
