"""Expressions for the differential suite: hand-written ones and a seeded generator."""

import random

# Valid in Python 3.11 as well as in the current syntax.
HAND_WRITTEN = [
    # names, literals, numbers in every form
    "x", "_", "match", "case", "type", "été", "ｘ", "ｉｆ + 1", "True", "False", "None", "...",
    "0", "00", "0_0", "1_000", "0x_fF", "0O17", "0b1_0", "1.", ".5", "1.5e-3", "1E+5", "00.5", "01e1", "1_0.0_1",
    "1j", "1.5J", "01j", "1e5j", "1if 1else 0", "0x1for x in y", "1 .real", "1..real", "1.5.real", "0x10.real",
    "1" * 40, "-1", "- -1", "+-~1", "not not x",
    # strings
    "'a'", '"a"', "'''a\nb'''", '"""a\r\nb"""', "r'\\n'", "R'\\''", "b'\\x00\\xff'", "rb'\\x'", "Br''", "u'a' 'b'",
    "'a' u'b'", "'a' \"b\" '''c'''", "'\\N{BULLET}\\N{digit one}'", "'\\N{LF}\\N{nbsp}\\N{ZWJ}\\N{LATIN CAPITAL LETTER GHA}\\N{CJK UNIFIED IDEOGRAPH-4E00}'", "'\\777'", "b'\\777'", "'\\ud800\\udc00'",
    "'\\U0001F600'", "'é\\t\\x85\\xa0\\u200b'", "'\\d'", "'a\\\nb'", "'\"'", "'\\''", "'\\'\"'", "b'\"\\''",
    "'\\x7f\\x1b'", "'{}'", "'\\0'",
    # f-strings in the syntax both versions read
    "f'a{x}b'", "f'{x!r}'", "f'{x!s:>10}'", "f'{x:{w}.{p}}'", "f'{x=}'", "f'{x = !s:^{w}}'", "f'{{x}}'",
    "f'{x}' 'y' f'{z}'", "'a' f'{b}'", "f''", "f'' ''", "f'{x:}'", "f'{3.14:.2f}'", "f\"{'a'}\"", "f'{\"a\"}'",
    "f'{ {1: 2} }'", "f'{(lambda: 1)()}'", "f'{(x := 1)}'", "f'{x, y}'", "f'{*a, b}'", "f'{yield}'",
    "f'''{x\n}'''", "rf'\\{x}'", "f'\\N{BULLET}{x}'", "f'{a[\"b\"]!a}'", "F'{x}' Rf'{y}'", "f'{x:a\\nb}'",
    "f'{f\"{x}\"}'", "f'{x!r:{y!s}}'", "f'{{}}{x}{{'",
    # operators and precedence
    "a + b * c - d / e // f % g @ h", "a ** b ** c", "-a ** -b", "(-a) ** b", "a << b >> c & d ^ e | f",
    "a < b <= c > d >= e == f != g in h not in i is j is not k", "a and b or c and not d", "not a == b",
    "a if b else c if d else e", "(a if b else c) if d else e", "lambda: 1", "lambda x: x", "await a.b",
    "await a ** 2", "-await x", "(await x)()", "a or b or c", "(a or b) or c", "a or (b or c)", "(a < b) < c",
    "a - (b - c)", "(a + b) * c", "~a[0]", "not (a and b)", "(not a) == b", "a if (b if c else d) else e",
    # primaries
    "a.b.c", "a . b", "a[0]", "a[0][1]", "f()", "f()()", "f(a)(b)", "(a)(b)", "(a).b", "((a)).b", "a[1:2]",
    "a[:]", "a[::]", "a[::2]", "a[1:2:3]", "a[:2, 3:]", "a[1, 2]", "a[1, 2,]", "a[(1, 2)]", "a[()]", "a[*b]",
    "a[*b, c]", "a[x := 1]", "a[b:=1, c]", "a[lambda: 1]", "a[b if c else d]", "a[1:2, ...]", "'abc'[0]", "1(2)",
    # calls
    "f(a, b)", "f(a, *b, c, **d)", "f(a=1, *b)", "f(*a, *b, **c, d=1, **e)", "f(x for x in y)",
    "f((x for x in y))", "f(x := 1)", "f(a, x := 1)", "f(a=1, a=2)", "f(a,)", "f(**{'a': 1})", "f(*a or b)",
    "f(a=lambda: 1)",
    # displays and comprehensions
    "()", "(1,)", "(1, 2)", "((1, 2))", "(*a, b)", "(*a,)", "[]", "[1]", "[1, 2,]", "[*a, *b]", "{}", "{1}",
    "{1, 2}", "{*a}", "{1: 2}", "{**a}", "{**a, 'b': 1, **c}", "{1: 2, 3: 4,}", "{a: b for a, b in c}",
    "[x for x in y]", "[x for x in y if x if z]", "[x for x in y for z in x]", "{x for x in y}",
    "(x for x in y)", "[x async for x in y]", "[(x := 1) for x in y]", "[x for *a, b in c]", "[x for a, in b]",
    "[x for (a, b) in c]", "[x for [a, b] in c]", "[x for a.b in c]", "[x for a[0] in c]", "[x for *a in z]",
    "[x for x in y if (z := x)]", "[x for x in (y if z else w)]", "[lambda: x for x in y]", "{x: y for x in z}",
    "[[x for x in y] for y in z]",
    # lambda parameters
    "lambda a, b=1, /, c=2, *d, e, f=3, **g: 0", "lambda *, a: 1", "lambda **k,: 1", "lambda a, /: 1",
    "lambda a=1, /, *, b: 0", "lambda *a, b=1, c: 0", "lambda x, x: 1", "lambda: (yield)", "lambda: lambda: 0",
    # yield and walrus
    "(yield)", "(yield x)", "(yield x, y)", "(yield *a, b)", "(yield from x)", "(x := 1)", "(x := (y := 1))",
    "(x := a if b else c)", "(x := lambda: 1)",
    # layout: comments, line breaks, continuation lines, form feeds
    "(a # comment\n + b)", "x # trailing", "# leading\nx", "x\n", "x\n\n", "x\r\n", "\n\nx", "(\na\r\n,\rb\n)",
    "1 + \\\n2", "\\\n1", "[1,\n 2,\n]", "\x0c1", " \x0c1", "f(\n  a,\n  b,\n)", "(\n# only a comment\nx)",
]

# Refused by Python 3.11 and by us alike.
INVALID = [
    "", "   ", "# c", "\n", " 1", "# c\n  x", "1\n2", "x := 1", "*a, b", "*a", "yield x", "f(yield x)", "x = 1",
    "a +", "+", "(", ")", "[1, 2", "(]", "a b", "[a b]", "f(a b)", "x if y", "x if y else", "lambda", "lambda x",
    "lambda *: 1", "lambda a=1, b: 1", "lambda /: 1", "lambda **k, a: 1", "lambda *a, *b: 1", "lambda *a=1: 0",
    "lambda a, /, /: 0", "lambda *, /: 0", "(a.b := 1)", "(a[0] := 1)", "((a) := 1)", "[x for f() in y]",
    "[x for 1 in y]", "[x for (*a) in y]", "(*a)", "[*a for a in b]", "{**a for a in b}", "{*a: 1}",
    "f(a=1, b)", "f(**a, b)", "f(**a, *b)", "f(x for x in y, 1)", "f(1, x for x in y)", "f(x for x in y,)",
    "f(a.b=1)", "{1: 2, 3}", "{1, 2: 3}", "a[1:2:3:4]", "a[]", "a.1", "a.if", "1.__class__", "007", "1_",
    "1__0", "0b2", "0o8", "0x", "1e", "1e+", "1jx", "'abc", "'a\nb'", "'''abc", "b'é'", "b'a' 'b'", "'a' b'b'",
    "'\\N{no such name}'", "'\\N{<control-0000>}'", "'\\N{KEYCAP NUMBER SIGN}'", "'\\x4'", "'\\u12'", "'\\U0011ffff'", "f'a}'", "f'{x'", "f'{}'", "f'{!r}'",
    "f'{x!z}'", "f'{x!}'", "f'{x:{y:{z:{w}}}}'", "f'{lambda x: 1}'", "f'{x)}'", "a\\ b", "x\\", "$", "a ? b",
    "a <> b", "not", "a not b", "a is not", "await", "(yield from)", "[1 for x in y if]", "[x for x in]",
    "[x for in y]", "{1:}", "{:1}", "(1, 2", "a[1", "f(", "f(**)", "f(*)", "a if b else lambda", "x\x00",
    "1 if 2", "(x for x in y", "def f(): pass", "import os", "a; b", "a = b = c", "a += 1", "del a", "pass",
    "async", "[x async in y]", "x.", "(x,) = 1", "f(a, *)", "lambda x: yield", "lambda: *a",
]


# ----- generated expressions (always valid in both versions)

NAMES = ["a", "b", "x", "y", "z", "foo", "_bar", "été", "match", "type"]
NUMBERS = ["0", "1", "42", "1_000", "0xFF", "0o7", "0b101", "1.5", ".5", "1e3", "2j", "3.0e-2"]
STRINGS = ["'s'", '"s"', "'it''s'", "\"q'\"", "'\\n'", "r'\\d'", "b'b'", "u'u'", "'''t'''", "'é'", "'a' 'b'"]
BINARY = ["+", "-", "*", "/", "//", "%", "@", "**", "<<", ">>", "&", "^", "|"]
COMPARE = ["<", ">", "==", "!=", "<=", ">=", "in", "not in", "is", "is not"]


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        # Inside a replacement field Python 3.11 allows no backslash, comment, line break or
        # the f-string's own quote: then only this other quote is used.
        self.field_quote = None

    def pick(self, items):
        return self.rng.choice(items)

    def chance(self, p):
        return self.rng.random() < p

    def gap(self, inside_brackets):
        """Blank space between tokens; inside brackets also line breaks and comments."""
        if inside_brackets and self.field_quote is None and self.chance(0.05):
            return self.pick([" # note\n", "\n", "\r\n", "\n  "])
        return self.pick([" ", " ", " ", "  "])

    def expression(self, depth, inside=True):
        if depth <= 0 or self.chance(0.2):
            return self.atom(0, inside)
        kind = self.rng.randrange(13)
        g = lambda: self.gap(inside)
        if kind == 0:
            return f"{self.operand(depth, inside)}{g()}{self.pick(BINARY)}{g()}{self.operand(depth, inside)}"
        if kind == 1:
            return f"{self.operand(depth, inside)}{g()}{self.pick(COMPARE)}{g()}{self.operand(depth, inside)}"
        if kind == 2:
            return f"{self.operand(depth, inside)} {self.pick(['and', 'or'])} {self.operand(depth, inside)}"
        if kind == 3:
            return f"{self.pick(['-', '+', '~', 'not '])}{self.operand(depth, inside)}"
        if kind == 4:
            return f"{self.operand(depth, inside)} if {self.operand(depth, inside)} else {self.expression(depth - 1, inside)}"
        if kind == 5:
            return f"lambda {self.parameters(depth)}: {self.expression(depth - 1, inside)}"
        if kind == 6:
            return f"await {self.primary(depth, inside)}"
        return self.primary(depth, inside)

    def operand(self, depth, inside):
        text = self.expression(depth - 1, inside)
        if self.chance(0.6) or not text.replace("_", "").replace(".", "").isalnum():
            return f"({text})"
        return text

    def parameters(self, depth):
        names = self.rng.sample(["p", "q", "r", "s", "t"], self.rng.randrange(4))
        parts = []
        for i, name in enumerate(names):
            parts.append(name if i < len(names) - 1 or not self.chance(0.5) else f"{name}={self.atom(0, True)}")
        if self.chance(0.3):
            parts.append("*args")
        if self.chance(0.3):
            parts.append("**kw")
        return ", ".join(parts)

    def primary(self, depth, inside):
        text = self.atom(depth - 1, inside)
        for _ in range(self.rng.randrange(3)):
            kind = self.rng.randrange(3)
            if kind == 0:
                if text in NUMBERS:
                    text = f"({text})"
                text = f"{text}.{self.pick(NAMES)}"
            elif kind == 1:
                text = f"{text}({self.arguments(depth - 1)})"
            else:
                text = f"{text}[{self.index(depth - 1)}]"
        return text

    def arguments(self, depth):
        items = []
        for _ in range(self.rng.randrange(4)):
            items.append(self.expression(depth - 1))
        if self.chance(0.3):
            items.append(f"*{self.atom(0, True)}")
        for name in self.rng.sample(["k", "m"], self.rng.randrange(3)):
            items.append(f"{name}={self.expression(depth - 1)}")
        if self.chance(0.2):
            items.append(f"**{self.atom(0, True)}")
        return ", ".join(items)

    def index(self, depth):
        def item():
            kind = self.rng.randrange(4)
            if kind == 0:
                lower = self.expression(depth - 1) if self.chance(0.5) else ""
                upper = self.expression(depth - 1) if self.chance(0.5) else ""
                step = f":{self.expression(depth - 1)}" if self.chance(0.3) else ""
                return f"{lower}:{upper}{step}"
            return self.expression(depth - 1)
        count = self.rng.randrange(1, 3)
        return ", ".join(item() for _ in range(count)) + ("," if count > 1 and self.chance(0.2) else "")

    def atom(self, depth, inside):
        if depth <= 0:
            kind = self.rng.randrange(5)
            if kind == 0:
                return self.pick(NUMBERS)
            if kind == 1:
                if self.field_quote is not None:
                    q = "'" if self.field_quote == '"' else '"'
                    return self.pick([f"{q}s{q}", f"b{q}b{q}", f"{q}é{q} {q}t{q}"])
                return self.pick(STRINGS)
            if kind == 2:
                return self.pick(["True", "False", "None", "..."])
            return self.pick(NAMES)
        kind = self.rng.randrange(10)
        items = lambda n: [self.expression(depth - 1) for _ in range(n)]
        if kind == 0:
            return f"({self.expression(depth - 1)})"
        if kind == 1:
            elements = items(self.rng.randrange(4))
            return "(" + ", ".join(elements) + ("," if len(elements) < 2 else "") + ")" if elements else "()"
        if kind == 2:
            return "[" + ", ".join(items(self.rng.randrange(4))) + "]"
        if kind == 3:
            return "{" + ", ".join(f"{k}: {v}" for k, v in list(zip(items(3), items(3)))[: self.rng.randrange(4)]) + "}"
        if kind == 4:
            return "{" + ", ".join(items(self.rng.randrange(1, 4))) + "}"
        if kind == 5:
            open_, close = self.pick(["[]", "()", "{}"])
            condition = f" if {self.operand(depth, True)}" if self.chance(0.4) else ""
            return f"{open_}{self.expression(depth - 1)} for {self.target()} in {self.operand(depth, True)}{condition}{close}"
        if kind == 6:
            return f"({self.pick(NAMES)} := {self.expression(depth - 1)})"
        if kind == 7 and self.field_quote is None:
            return self.fstring(depth)
        if kind == 8:
            return f"(yield {self.expression(depth - 1)})" if self.chance(0.5) else "(yield)"
        return self.atom(0, inside)

    def target(self):
        return self.pick(["x", "x, y", "(x, y)", "[x, y]", "x, *y", "x.a", "x[0]"])

    def fstring(self, depth):
        quote = self.pick(["'", '"'])
        other = "'" if quote == '"' else '"'
        pieces = []
        for _ in range(self.rng.randrange(1, 4)):
            if self.chance(0.4):
                pieces.append(self.pick(["text ", "{{", "}}", "\\n", "é"]))
                continue
            self.field_quote = quote
            inner = self.expression(depth - 1)
            self.field_quote = None
            if "lambda" in inner or inner.startswith("{"):
                inner = f"({inner})"
            conversion = self.pick(["", "", "!r", "!s", "!a"])
            spec = self.pick(["", "", ":>10", ":.2f", ":{w}"])
            debug = "=" if self.chance(0.1) else ""
            pieces.append("{" + inner + debug + conversion + spec + "}")
        return "f" + quote + "".join(pieces) + quote


def generated(count, seed=1):
    generator = Generator(seed)
    return [generator.expression(generator.rng.randrange(1, 5), inside=False) for _ in range(count)]


def mutations(sources, seed=2):
    """Broken variants: a character dropped, doubled or swapped for a delimiter."""
    rng = random.Random(seed)
    out = []
    for source in sources:
        if not source:
            continue
        i = rng.randrange(len(source))
        kind = rng.randrange(3)
        if kind == 0:
            out.append(source[:i] + source[i + 1:])
        elif kind == 1:
            out.append(source[:i] + source[i] + source[i:])
        else:
            out.append(source[:i] + rng.choice("()[]{}:,=*'\"#\\") + source[i + 1:])
    return out
