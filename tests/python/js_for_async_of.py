"""Texts where `async` may stand left of a for-of loop's `of`, for the V8 differential.

`for (async of` never begins a for-of loop, with a line break between the two words or not: on one
line it can only begin an arrow function (`for (async of => {};;)`), and across lines nothing. A
name spelt `async` some other way (in parentheses, escaped, declared, with a member access) is an
ordinary target, and so is `async` after `for await (`. Each text is a loop head, a left side, a
way of writing the break (or none), a spelling of `of` (or `in`) and the rest of the loop.
"""
import itertools

HEADS = ["for (", "for await ("]

LEFTS = ["async", "(async)", "\\u0061sync", "asyn\\u{63}", "let async", "var async", "const async", "async.x",
         "async[0]", "async()", "[async]", "{ async }"]

# Line terminators and comments holding one; the last four hold none.
BREAKS = ["\n", "\r\n", "\r", "\u2028", "\u2029", "// c\n", "/*\n*/", "/* c\r\n */", "\n\n", " ", "\t", "/* c */",
          "/**/"]

WORDS = ["of", "o\\u0066", "in"]

TAILS = [" x) ;", " []) {}", " => {};;) break", ";;) break", ") ;"]

# (context, modes): L is the loop.
CONTEXTS = [
    ("L", ("component", "statement")),
    ("function f() { L }", ("component",)),
    ("async function f() { L }", ("component",)),
]


def texts(stride=1):
    """(text, mode) for every `stride`-th shape, in a fixed order."""
    n = 0
    for (context, modes), head, left, line_break, word, tail in itertools.product(CONTEXTS, HEADS, LEFTS, BREAKS,
                                                                                   WORDS, TAILS):
        loop = head + left + line_break + word + tail
        for mode in modes:
            if n % stride == 0:
                yield context.replace("L", loop, 1), mode
            n += 1
