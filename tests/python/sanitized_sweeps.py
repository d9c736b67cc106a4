"""Whether this run is the address-sanitized one, and how much of a long sweep it takes.

A sweep over every input of a kind checks each answer in the normal run. Calls cost several times
more under the sanitizer, whose run looks for memory faults along the same paths: there a sweep
takes a fixed spread of one input in SWEEP_STRIDE, and every input it exists for.
"""
import functools
import os
import unicodedata

SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")
SWEEP_STRIDE = 7 if SANITIZED else 1


def swept(inputs, always=frozenset()):
    """The inputs a sweep takes in this run, in their order: every one in the normal run; one in
    SWEEP_STRIDE under the sanitizer, and each of `always` among them."""
    return [item for index, item in enumerate(inputs) if index % SWEEP_STRIDE == 0 or item in always]


# The quotation marks outside Pi and Pf (Unicode's Quotation_Mark property, which unicodedata
# does not give): corner brackets, low-9 marks, the fullwidth and halfwidth forms.
OTHER_QUOTATION_MARKS = {0x22, 0x27, 0x201A, 0x201E, 0x2E42, *range(0x300C, 0x3010), *range(0x301D, 0x3020),
                         *range(0xFE41, 0xFE45), 0xFF02, 0xFF07, 0xFF62, 0xFF63}


@functools.cache
def singled_out_code_points():
    """Characters that scanners treat apart from their neighbours, where a spread may step over the
    one that matters; every sweep over code points takes them. Line separators (NEL, U+2028, U+2029)
    and other white space: a scanner that breaks or skips there reads one name as two. Quotation
    marks: one taken for a string's end. Format characters: ZWJ and ZWNJ continue names in recent
    Unicode, the bidi controls and the byte order mark hide in text. And the edges where a range
    table goes wrong by one: each plane's first and last code points, the surrogates', the
    noncharacters'."""
    by_category = {code_point for code_point in range(0x110000)
                   if unicodedata.category(chr(code_point)) in {"Zs", "Zl", "Zp", "Pi", "Pf", "Cf"}}
    plane_edges = {plane << 16 | low for plane in range(17) for low in (0x0000, 0xFFFE, 0xFFFF)}
    return frozenset(by_category | OTHER_QUOTATION_MARKS | plane_edges | {0x85, 0xD7FF, 0xD800, 0xDFFF, 0xE000}
                     | set(range(0xFDD0, 0xFDF0)))
