"""Texts where a line may or may not end an arrow function's statement, for the V8 differential.

Nothing continues an arrow function (it is no operand, callee or object), so after a line break the
statement, declaration or class field ends there and the next line begins anew, whatever it starts
with; on the same line, or inside brackets, the text is refused. Each text is an arrow form, a way
of writing the line break (or none), and a next-line start, in a position that ends at a line
break or in one that cannot.
"""
import itertools

ARROWS = ["() => {}", "x => {}", "(x) => {}", "(a, b = 1, ...c) => { return a }", "async () => {}", "async x => {}",
          "async (x) => { await x }", "() => x", "x => x", "async () => x", "async x => x", "() => ({})",
          "() => () => {}", "x => y => { }"]

# Line terminators, comments holding one, blank lines; the last four hold none.
BREAKS = ["\n", "\r\n", "\r", "\u2028", "\u2029", "// c\n", "/* c\n */", "\n\n", "\n// c\n\n", "/* c */\n", "\r\n\r\n",
          " ", "/* c */", "\t"]

# Every punctuator, keywords, literals, a regular expression or template, and class members. A
# regular expression is read as division first: quotes in it must not be read as strings.
NEXT_LINES = [
    "+a", "-a", "++a", "--a", "/a/.test(s)", "/a/g", "/=a/g", "/[/]/", "/'/.test(s)", "/`/", "/=#a/", "/a", "*a", "**a", "%a", "<a", ">a", "<=a",
    ">=a", "<<a", ">>a", ">>>a", "==a", "===a", "!=a", "!==a", "&a", "&&a", "|a", "||a", "??a", "^a", "?a:b", "?.a",
    ":a", "=a", "+=a", "*=a", "/=a", "&&=a", "??=a", "(a)", "[a]", ".a", "`t`", "`t${a}u`", ",a", ";", "!a", "~a",
    "in a", "instanceof a", "a", "1", "'s'", "typeof a", "void a", "delete a.b", "new a", "this", "function g() {}",
    "class K {}", "let y", "const y = 1", "var y", "if (a);", "async function g() {}", "await a", "yield", "=> a",
    "...a", "#p in a", "@a", "import(a)", "super.x", "{}", "x => x", "async () => {}", "*g() {}",
    "*[Symbol.iterator]() {}", "in() {}", "instanceof() {}", "in = 1", "in", "get x() {}", "static x = 1", "#p = 1",
    "'s'() {}", "1() {}", "async *g() {}", "[k]() {}", "(){}", "",
]

# (position, modes): A is the arrow, B the break, N the next line.
POSITIONS = [
    ("A B N", ("component", "statement", "expression")),
    ("f = A B N", ("component", "statement")),
    ("const f = A B N", ("component", "statement")),
    ("let f = 1, g = A B N", ("component", "statement")),
    ("export const f = A B N", ("component",)),
    ("export default A B N", ("component",)),
    ("class S { h = A B N\n}", ("component", "statement")),
    ("class S { static h = A B N\n}", ("component", "statement")),
    ("class S { #h = A B N\n m() { this.#h } }", ("component",)),
    ("class S { static { f = A B N\n} }", ("component",)),
    ("x = y ? z : A B N", ("component", "statement")),
    ("x = y = A B N", ("component",)),
    ("a, A B N", ("component",)),
    ("if (a) A B N", ("component", "statement")),
    ("l: A B N", ("component",)),
    ("{ A B N\n}", ("component",)),
    ("switch (a) { case 1: A B N\n}", ("component",)),
    ("g(() => { A B N\n})", ("component", "statement")),
    ("function w() { return A B N }", ("component",)),
    ("function* w() { yield A B N }", ("component",)),
    ("g(A B N)", ("component",)),
    ("[A B N]", ("component",)),
    ("({ k: A B N })", ("component",)),
    ("`${A B N}`", ("component",)),
    ("for (let f = A B N;;) break", ("component",)),
]


def texts(stride=1):
    """(text, mode) for every `stride`-th shape, in a fixed order."""
    n = 0
    for (position, modes), arrow, line_break, next_line in itertools.product(POSITIONS, ARROWS, BREAKS, NEXT_LINES):
        for mode in modes:
            if n % stride == 0:
                yield position.replace("A", arrow, 1).replace(" B ", line_break, 1).replace("N", next_line, 1), mode
            n += 1
