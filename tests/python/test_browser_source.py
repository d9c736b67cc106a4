"""analyze_browser_source: free identifiers of a browser expression or statement list, as byte ranges."""
import pytest

from nelvo_core._native import template_parser

analyze = template_parser.analyze_browser_source


def free(source, mode):
    ok, references = analyze(source, mode)
    assert ok, source
    return references


@pytest.mark.parametrize("source, mode, expected", [
    ("user.name + count", "expression", [("user", 0, 4), ("count", 12, 17)]),
    ("x => x + y", "expression", [("y", 9, 10)]),
    ("let a = 1; a + b", "statement", [("b", 15, 16)]),
    ("'é' + x", "expression", [("x", 7, 8)]),
    ("a + a", "expression", [("a", 0, 1), ("a", 4, 5)]),
    ("", "statement", []),
    ("await load(id)", "expression", [("load", 6, 10), ("id", 11, 13)]),
    ("await load(id)", "statement", [("load", 6, 10), ("id", 11, 13)]),
    ("a); b(", "expression", [("a", 0, 1), ("b", 4, 5)]),
    ("{ a, b: c, [d]: e, f() { return g } }", "expression", [("a", 2, 3), ("c", 8, 9), ("d", 12, 13), ("e", 16, 17),
                                                              ("g", 32, 33)]),
    ("label: for (;;) { break label }", "statement", []),
    ("obj?.[key] ?? fallback", "expression", [("obj", 0, 3), ("key", 6, 9), ("fallback", 14, 22)]),
    ("`${a}b${c}`", "expression", [("a", 3, 4), ("c", 8, 9)]),
    ("tag`x${y}`", "expression", [("tag", 0, 3), ("y", 7, 8)]),
    ("\\u0061 + b", "expression", [("a", 0, 6), ("b", 9, 10)]),
    ("undefined === x", "expression", [("undefined", 0, 9), ("x", 14, 15)]),
    ("new.target; import.meta.url", "statement", []),
    ("__nelvo_browser_expression__", "expression", []),
    ("let __nelvo_browser_expression__; __nelvo_browser_expression__", "statement", []),
    ("} function g() { return x", "statement", [("x", 24, 25)]),
    ("a) }; { (b", "expression", [("a", 0, 1), ("b", 9, 10)]),
    ("'\0' + a", "expression", [("a", 6, 7)]),
    ("f(a) = b; c", "statement", [("f", 0, 1), ("a", 2, 3), ("b", 7, 8), ("c", 10, 11)]),
    ("f() = g() /* c */ += h", "statement", [("f", 0, 1), ("g", 6, 7), ("h", 21, 22)]),
    ("{ f() = x }\nfor (g() of y) z", "statement", [("f", 2, 3), ("x", 8, 9), ("g", 17, 18), ("y", 24, 25),
                                                     ("z", 27, 28)]),
])
def test_free_references(source, mode, expected):
    assert analyze(source, mode) == (True, expected)


# One row per kind of scope: the declared name resolves, the other one is free.
@pytest.mark.parametrize("source, expected", [
    ("function f(a) { return a + b } f", ["b"]),
    ("(function g() { return g + h })", ["h"]),
    ("const h = (a, { b }, [c], ...d) => a + b + c + d + e", ["e"]),
    ("{ let a = 1; a } a", ["a"]),
    ("switch (k) { case 1: let a; break; default: a }", ["k"]),
    ("for (let i = 0; i < n; i++) i; i", ["n", "i"]),
    ("for (const k of ks) k; k", ["ks", "k"]),
    ("try { t } catch (e) { e } e", ["t", "e"]),
    ("try { t } catch ({ message }) { message }", ["t"]),
    ("class A extends B { m() { return A + C } }", ["B", "C"]),
    ("(class Q { static { Q; var s; s } })", []),
    ("class F { x = this.y + z }", ["z"]),
    ("function d(a = b) { var b; return b }", ["b"]),
    ("function v() { { var w } return w }", []),
    ("f(); function f() {}", []),
    ("({ a, b } = o)", ["a", "b", "o"]),
    ("[x.y, ...z] = w", ["x", "z", "w"]),
    ("for (q in r) ;", ["q", "r"]),
    ("x++; y += 1; z ??= 2", ["x", "y", "z"]),
])
def test_scopes(source, expected):
    assert [name for name, _, _ in free(source, "statement")] == expected


@pytest.mark.parametrize("source, expected", [
    ("arguments[0]", ["arguments"]),
    ("() => arguments", ["arguments"]),
    ("function f() { return arguments }", []),
    ("function f() { return () => arguments }", []),
    ("function f(\\u0061rguments) { return () => arguments }", []),
])
def test_arguments_belongs_to_functions_of_the_text(source, expected):
    assert [name for name, _, _ in free(source, "statement")] == expected


# One row per family of refused code.
@pytest.mark.parametrize("source, mode", [
    ("", "expression"),
    ("a +", "expression"),
    ("let a; let a", "statement"),
    ("var a; let a", "statement"),
    ("{ let a; { var a } }", "statement"),
    ("try {} catch (e) { let e }", "statement"),
    ("function f(a, a) {}", "statement"),
    ("function f(a = 1) { 'use strict' }", "statement"),
    ("({ a }) => { \"use strict\"; }", "expression"),
    ("function f(a) { let a }", "statement"),
    ("const c", "statement"),
    ("<div/>", "expression"),
    ("a\n--> b", "statement"),
    ("let \\u0061wait", "statement"),
    ("var \\u0069f", "statement"),
    ("let a€", "statement"),
    ("let \u00b7a", "statement"),
    ("'\\u{110000}'", "expression"),
    ("'\\08'", "expression"),
    ("'\\8'", "expression"),
    ("`\\1`", "expression"),
    ("0777", "expression"),
    ("08", "expression"),
    ("1__0", "expression"),
    ("1_", "expression"),
    ("0x_1", "expression"),
    ("1.5n", "expression"),
    ("3in x", "expression"),
    ("/a/gg", "expression"),
    ("/a/uv", "expression"),
    ("/a/z", "expression"),
    ("-a ** b", "expression"),
    ("a ?? b || c", "expression"),
    ("a && b ?? c", "expression"),
    ("async\nx => x", "expression"),
    ("(a)\n=> a", "expression"),
    ("(a, ...b, c) => 1", "expression"),
    ("[...a, b] = c", "expression"),
    ("f() &&= 1", "expression"),
    ("[f()] = 1", "expression"),
    ("({ a }) = 1", "expression"),
    ("a + 1 = 2", "statement"),
    ("++f`x`", "expression"),
    ("a?.b = 1", "expression"),
    ("a?.b`x`", "expression"),
    ("new a?.b()", "expression"),
    ("x => {} + 1", "expression"),
    ("a + b = c", "expression"),
    ("for ([f()] of x) ;", "statement"),
    ("for (var i = 0 in x) ;", "statement"),
    ("delete x", "expression"),
    ("with (a) {}", "statement"),
    ("let = 1", "statement"),
    ("var yield", "statement"),
    ("enum = 1", "statement"),
    ("export = 1", "statement"),
    ("var implements", "statement"),
    ("eval = 1", "statement"),
    ("arguments++", "statement"),
    ("function eval() {}", "statement"),
    ("break", "statement"),
    ("continue", "statement"),
    ("a: a: ;", "statement"),
    ("a: { continue a }", "statement"),
    ("while (1) { break b }", "statement"),
    ("if (a) function f() {}", "statement"),
    ("while (a) let [b] = c", "statement"),
    ("l: function f() {}", "statement"),
    ("function g() { yield 1 }", "statement"),
    ("function h() { await 1 }", "statement"),
    ("async function h(a = await 1) {}", "statement"),
    ("function* k(a = yield) {}", "statement"),
    ("class A { x = await 1 }", "statement"),
    ("function f() { super.x }", "statement"),
    ("class A { constructor() { super() } }", "statement"),
    ("({ m() { super() } })", "expression"),
    ("import x from 'y'", "statement"),
    ("#!/usr/bin/env node\nx", "statement"),
    ("@dec class A {}", "statement"),
    ("export { a }", "statement"),
    ("class A { x = arguments }", "statement"),
    ("class A { static { arguments } }", "statement"),
    ("class A { static { arguments: ; } }", "statement"),
    ("class A { x = () => { arguments: ; } }", "statement"),
    ("class A { static { return } }", "statement"),
    ("class A { constructor() {} constructor() {} }", "statement"),
    ("class A { get constructor() {} }", "statement"),
    ("class A { static prototype() {} }", "statement"),
    ("class A { constructor = 1 }", "statement"),
    ("class A { #a; #a }", "statement"),
    ("class A { #constructor }", "statement"),
    ("class A { m() { this.#b } }", "statement"),
    ("class A { #a; m() { delete this.#a } }", "statement"),
    ("this.#a", "expression"),
    ("({ __proto__: a, __proto__: b })", "expression"),
    ("({ get a(b) {} })", "expression"),
    ("({ set a() {} })", "expression"),
    ("({ set a(...b) {} })", "expression"),
])
def test_refused_code(source, mode):
    assert analyze(source, mode) == (False, [])


@pytest.mark.parametrize("source", [
    "class A { #a; get #b() {} set #b(v) {} static #c() {} m() { return #a in this && this.#b } }",
    "class A extends B { constructor() { super(); super.x } static m() { super.y } }",
    "({ m() { return super.x } })",
    "try {} catch (e) { var e }",
    "function f(a, b) { 'use strict'; return a }",
    "function f({ a }) { 'use\\x20strict' }",
    "function f(a) { var a }",
    "var v; var v; function g() {} var g",
    "a: b: while (1) { continue a }",
    "switch (a) { case 1: break }",
    "async function q() { for await (const x of y) ; }",
    "function* r() { yield* s }",
    "class A { static async *m() { await 1; yield 2 } }",
    "({ __proto__: a, ['__proto__']: b, __proto__() {} })",
    "({ get a() {}, set a(v) {} })",
    "0x1F + 0o17 + 0b1 + 1_000 + 1e-3 + .5 + 5. + 10n + 0n",
    "/[/]/gimsuy.test(s)",
    "a ?? (b || c)",
    "(-a) ** b",
    "`\\u{1F600}\\x41\\0`",
    "'\\0'",
    "let ℘a, ゛b, $c, _d, a\u200c",
    "x = { if: 1, class: 2 }.if",
    "a.\\u0069f",
    "import('m').then(m => m)",
    "eval: ;",
    "arguments: while (1) { continue arguments }",
    "eval: { break eval }",
    "class A { x = function () { arguments: ; } }",
])
def test_accepted_code(source):
    assert analyze(source, "statement")[0] is True


def test_mode_is_exact():
    with pytest.raises(ValueError) as info:
        analyze("a", "Expression")
    assert str(info.value) == "unknown browser analysis mode: Expression"
    with pytest.raises(ValueError) as info:
        analyze("a", "")
    assert str(info.value) == "unknown browser analysis mode: "


def test_arguments_by_keyword_and_their_type_errors():
    assert analyze(mode="expression", input="a") == (True, [("a", 0, 1)])
    with pytest.raises(TypeError, match="argument 'input'"):
        analyze(1, "expression")
    with pytest.raises(TypeError, match="argument 'mode'"):
        analyze("a", None)
    with pytest.raises(TypeError):
        analyze("a")
    # The input is converted first: a bad input is reported even with a bad mode.
    with pytest.raises(TypeError, match="argument 'input'"):
        analyze(b"a", "neither")


def test_result_is_fresh_tuple_and_list():
    first = analyze("a", "expression")
    second = analyze("a", "expression")
    assert type(first) is tuple and type(first[1]) is list
    assert first[1] is not second[1]


@pytest.mark.parametrize("source", [
    "(" * 100_000 + "a" + ")" * 100_000,
    "(" * 100_000,
    "{" * 100_000 + "}" * 100_000,
    "[" * 100_000 + "a",
    "a?" * 100_000,
    "x:" * 100_000,
    "!" * 100_000 + "a",
    "a=" * 100_000 + "1",
    "`${" * 50_000,
    "f(a," + "/**/" * 70_000 + "b)",
    "let " + "[" * 100_000 + "a" + "]" * 100_000 + " = b",
    "let a = 'x';\n" * 80_000,
    "/*" + "a" * 1_000_000 + "*/ x",
    "'" + "\\u0041" * 200_000 + "' + x",
], ids=lambda source: f"{source[:12]!r}x{len(source)}")
def test_hostile_input_never_crashes(source):
    ok, references = analyze(source, "statement")
    assert ok in (True, False)


def test_every_truncation_of_real_snippets():
    snippets = [
        "const { a, b: [c = 1, ...d] } = await load(`/x/${id}`); if (a) { for (const k in c) total += k } else d.push(e)",
        "class Counter extends Base { #n = 0; static { init() } get n() { return this.#n } inc = () => { this.#n++ } }",
        "items.filter(item => item.done).map(({ id, title }) => ({ id, label: title ?? 'untitled' }))",
    ]
    for snippet in snippets:
        for end in range(len(snippet) + 1):
            for mode in ("expression", "statement"):
                ok, references = analyze(snippet[:end], mode)
                assert all(0 <= start < stop <= len(snippet[:end].encode()) for _, start, stop in references)


def test_large_valid_texts_are_analysed():
    # Long texts pass the runtime's size checks when they are ordinary code.
    source = "total = total + item.price * (1 - discount) ? a : b; /* note */ list.push({ k: [1, 2], f: x => x });\n" * 12_000
    ok, references = analyze(source, "statement")
    assert ok
    assert len(references) == 12_000 * 7


# Forms the grammar reads differently from the language, as authors write them while typing:
# `ok` says what a browser says (checked against V8 by test_js_v8_oracle.py).
VALIDITY_CASES = [
    ("class A extends B { m() { return super[k] } }", "statement", True),
    ("({ m() { return super[k]() } })", "expression", True),
    ("function f() { super[k] }", "statement", False),
    ("a\rb", "statement", True),
    ("a\r\nb", "statement", True),
    ("f(,)", "expression", False),
    ("new f(,)", "expression", False),
    ("f(a,,b)", "expression", False),
    ("f(a,)", "expression", True),
    ("({,})", "expression", False),
    ("({a,,b})", "expression", False),
    ("({a,})", "expression", True),
    ("let {,} = a", "statement", False),
    ("let {a,} = b", "statement", True),
    ("[,a,,] = b", "statement", True),
    ("function(){}", "statement", False),
    ("async function(){}", "statement", False),
    ("class {}", "statement", False),
    ("(function(){})", "statement", True),
    ("{}=a", "statement", False),
    ("{a(){}}", "statement", False),
    ("{ a: b }", "statement", True),
    ("{ a, b }", "statement", True),
    ("{ a: b, c: d }", "statement", False),
    ("class A extends B { constructor() { super`x` } }", "statement", False),
    ("({}=a)", "statement", True),
    ("for ({a} = b;;) break", "statement", True),
    ("try{}", "statement", False),
    ("try{}finally{}", "statement", True),
    ("/*/", "statement", False),
    ("/**/a", "statement", True),
    ("{ l: function f(){} }", "statement", False),
    ("let [a];", "statement", False),
    ("let {a};", "statement", False),
    ("for (let [a] of b);", "statement", True),
    ("throw\na", "statement", False),
    ("throw a", "statement", True),
    ("for (let x of y, z);", "statement", False),
    ("for (let x in y, z);", "statement", True),
    ("for (async of x);", "statement", False),
    ("for ((async) of x);", "statement", True),
    ("for await (async of x);", "statement", True),
    ("import(a, b, c)", "expression", False),
    ("import()", "expression", False),
    ("import(a, b)", "expression", True),
    ("new import(a)", "expression", False),
    ("a\u200b+b", "expression", False),
    ("a\u2060+b", "expression", False),
    ("'\u200b' + a", "expression", True),
    ("/)/", "expression", False),
    ("/(/", "expression", False),
    ("/a**/", "expression", False),
    ("/{1}/", "expression", False),
    ("/a{2,1}/", "expression", False),
    ("/a{/", "expression", True),
    ("/a{/u", "expression", False),
    ("/]/", "expression", True),
    ("/]/u", "expression", False),
    ("/(?=a)*/", "expression", True),
    ("/(?=a)*/u", "expression", False),
    ("/(?<=a)*/", "expression", False),
    ("/\\b*/", "expression", False),
    ("/[z-a]/", "expression", False),
    ("/[\\w-a]/", "expression", True),
    ("/[\\w-a]/u", "expression", False),
    ("/[😀-😁]/", "expression", False),
    ("/[😀-😁]/u", "expression", True),
    ("/(?<a>.)\\k<a>/", "expression", True),
    ("/(?<a>.)\\k<b>/", "expression", False),
    ("/(?<a>.)(?<a>.)/", "expression", False),
    ("/\\k/", "expression", True),
    ("/\\k/u", "expression", False),
    ("/(?i:a)/", "expression", False),
    ("/\\1/u", "expression", False),
    ("/(a)\\1/u", "expression", True),
    ("/\\8/", "expression", True),
    ("/\\-/u", "expression", False),
    ("/[\\-]/u", "expression", True),
    ("/\\c_/u", "expression", False),
    ("/[\\c_]/", "expression", True),
    ("/\\u{110000}/u", "expression", False),
    ("/\\p{L}/u", "expression", True),
    ("/\\p{L&}/u", "expression", False),
    ("/\\p{Script=Greek}/u", "expression", True),
    ("/\\p{Script=Garay}/u", "expression", True),  # Unicode 16
    ("/\\p{sc=Tols}/u", "expression", True),  # Unicode 17
    ("/(?<\\u{1E5D0}>a)/u", "expression", True),
    ("/\\p{sc=Grek}/u", "expression", True),
    ("/\\p{Script=greek}/u", "expression", False),
    ("/\\p{Foo}/u", "expression", False),
    ("/\\p{Foo}/", "expression", True),
    ("/\\p{Basic_Emoji}/v", "expression", True),
    ("/\\p{Basic_Emoji}/u", "expression", False),
    ("/[^\\p{Basic_Emoji}]/v", "expression", False),
    ("/[\\q{abc}]/v", "expression", True),
    ("/[^\\q{abc}]/v", "expression", False),
    ("/[a&&b]/v", "expression", True),
    ("/[a&&&b]/v", "expression", False),
    ("/[a-z&&b]/v", "expression", False),
    ("/[[a]--[b]]/v", "expression", True),
    ("/[(]/v", "expression", False),
    ("/[(]/", "expression", True),
    # A call as a target: browsers throw only when it runs, and only where a plain name may stand.
    ("f() = 1", "expression", True),
    ("++f()", "expression", True),
    ("for (f() of x) ;", "statement", True),
    ("a.b(c) += 1", "statement", True),
    ("(f())--", "statement", True),
    ("async() = x", "statement", True),
    ("{ f() = x }", "statement", True),
    ("for (f() in x) ;", "statement", True),
    ("f() ??= 1", "statement", False),
    ("({ a: f() } = x)", "statement", False),
    ("a?.b() = 1", "statement", False),
    ("import(a) = 1", "statement", False),
    ("f`x` = 1", "statement", False),
    ("new f() = 1", "statement", False),
    ("a + f() = 1", "statement", False),
    ("a f() = 1", "statement", False),
    # A postfix update stays on its operand's line.
    ("a\n++", "expression", False),
    ("a /*\n*/ --", "expression", False),
    ("a\n++\nb", "statement", True),
    # A line the statement before cannot go on with begins a new statement.
    ("var X\n(a)", "statement", True),
    ("var a = 1, b\n[c] = d", "statement", True),
    ("let X\n+a", "statement", True),
    ("debugger\n`t`", "statement", True),
    ("while (a) { continue\n[k] = v }", "statement", True),
    ("x: while (a) { break x\n(a) }", "statement", True),
    ("for (var X\n(a);;) ;", "statement", False),
    ("x = a\n(b) => c", "statement", False),
    ("{ a: b, }", "statement", False),
    ("class A { x\n[m]() {} }", "statement", True),
    ("class A { m() {}\nx\n[m]() {} }", "statement", True),
    ("class A { static #x\n*g() {} }", "statement", True),
    ("class A { get\n[m]() {} }", "statement", True),
    ("class A { x = 1\n[m]() {} }", "statement", False),
    ("class A { static\n// c\nx = 1 }", "statement", True),
    ("class A { static\nprototype() {} }", "statement", False),
    ("class A { static\n// c\nstatic x = 1 }", "statement", False),
    ("class A { static\n= 1 }", "statement", True),
    ("x = 'a\n'", "statement", False),
    ("x = '`\r'", "statement", False),
    ("x = 'a\\\r\nb'", "statement", True),
    ("class A { static async get x() {} }", "statement", False),
    ("({ async set x(v) {} })", "statement", False),
    ("class A { async\nget x() {} }", "statement", True),
    # One row per class of the test262 files on which the analyses and V8 once disagreed:
    # valid code refused ...
    ("for await (let [x] of y);", "statement", True),
    ("class C { #\\u{6F}; m() { return this.#o } }", "statement", True),
    ("var \u1c89, _\u30fb;", "statement", True),
    ("x /*\n*/ y", "statement", True),
    ("{ length: 3000 }[42];", "statement", True),
    ("{} / //i", "statement", True),
    ("for (async of => {};;) break", "statement", True),
    ("x = 1\u2028; y = 2\u00a0;", "statement", True),
    ("tag`\\01\\xg\\u{110000}`", "statement", True),
    ("class C { get\n*a() {} }", "statement", True),
    # ... and invalid code accepted.
    ("new import('').x", "statement", False),
    ("({ #m() {} })", "statement", False),
    ("class C extends (o => o.#f) { #f }", "statement", False),
    ("class C { #x; m() { const { #x: a } = this } }", "statement", False),
    ("class C extends B { #x; m() { super.#x } }", "statement", False),
    ("class C { #f; m() { #f in #f in this } }", "statement", False),
    ("for (a in b;;) ;", "statement", False),
    ("function* g() { yield\n* a }", "statement", False),
    ("/\u2028/", "statement", False),
    ("switch (a) { default: default: }", "statement", False),
    ("x = () => {} = 1", "statement", False),
    ("do {};\nwhile (false)", "statement", False),
    # Nothing continues an arrow function, so a line break after one ends its statement, whatever
    # the next line begins with (a regular expression, a class's generator or `in` method) ...
    ("const f = () => {}\n/^a/.test(s) && go()", "statement", True),
    ("f = async x => {}\r\n+a", "statement", True),
    ("f = () => {}\u2028-a", "statement", True),
    ("f = () => {} /*\n*/ /=a/g", "statement", True),
    ("x = y ? z : () => () => {}\n+a", "statement", True),
    ("class S {\n  h = () => {}\n  *[Symbol.iterator]() {}\n}", "statement", True),
    ("class S { h = () => {} // c\n in() {} }", "statement", True),
    ("class S { static h = async () => {}\u2029instanceof() {} }", "statement", True),
    ("f = () => x\n/a/g", "statement", True),
    # ... but not on the same line, nor where no statement or member can end.
    ("f = () => {} /* c */ /a/", "statement", False),
    ("class S { h = () => {} *g() {} }", "statement", False),
    ("class S { h = () => x\n*g() {} }", "statement", False),
    ("g(() => {}\n+a)", "statement", False),
    ("for (let f = () => {}\n/a/;;) break", "statement", False),
    # `new` takes a member expression, and `super(...)` is none.
    ("class A extends B { constructor() { new super() } }", "statement", False),
    ("class A extends B { constructor() { () => new new super().x } }", "statement", False),
    ("class A extends B { constructor() { new super.x(); new super[k] } }", "statement", True),
    # An escaped `arguments` parameter in a lazily compiled function (the browser's wrapper is one),
    # as V8's pre-parser reads it.
    ("function f(\\u0061rguments) { return arguments }", "statement", True),
    ("(function (\\u0061rguments) {})", "statement", True),
    # Each place the grammar forbids a line break, each rule by which one ends a statement or a
    # class field, and each place neither applies: a row for each way of writing the break (a line
    # terminator, a comment holding one) and one without it, so that the break alone decides.
    # A postfix `++` or `--` after a break is the next line's prefix.
    ("a\n--b", "statement", True),
    ("a\u2028++b", "statement", True),
    ("a // c\n++b", "statement", True),
    ("a\n++;", "statement", False),
    # `continue` and `break` take no label from the next line.
    ("while (a) { continue\nl }", "statement", True),
    ("while (a) { break // c\nl }", "statement", True),
    ("l: { break\nl }", "statement", False),
    ("l: { break /*\n*/ l }", "statement", False),
    ("l: { break\u2029l }", "statement", False),
    ("l: { break l }", "statement", True),
    ("l: while (a) { continue /* c */ l }", "statement", True),
    # `return` and `yield` take no operand from the next line, `throw` needs one on its own.
    ("return\n{ a: 1, b: 2 }", "statement", False),
    ("return { a: 1, b: 2 }", "statement", True),
    ("function f() { return\r\n{ a: 1, b: 2 } }", "statement", False),
    ("function f() { return /*\n*/ function () {} }", "statement", False),
    ("function f() { return\u2028class {} }", "statement", False),
    ("function f() { return /* c */ function () {} }", "statement", True),
    ("function* g() { yield\n{ a: 1, b: 2 } }", "statement", False),
    ("function* g() { yield /*\n*/ function () {} }", "statement", False),
    ("function* g() { yield { a: 1, b: 2 } }", "statement", True),
    ("function* g() { yield * a }", "statement", True),
    ("throw /*\n*/ a", "statement", False),
    ("throw\u2028a", "statement", False),
    ("throw /* c */ a", "statement", True),
    ("await /*\n*/ x", "statement", True),  # no rule for `await`
    # `=>` stays on its parameters' line, and an async arrow's parameters on the line of `async`.
    ("a\r\n=> a", "statement", False),
    ("()\n=> 1", "statement", False),
    ("(a) /*\n*/ => a", "statement", False),
    ("(a) /* c */ => a", "statement", True),
    ("async x\n=> x", "statement", False),
    ("async (x)\n=> x", "statement", False),
    ("async\n(x) => x", "statement", False),
    ("async\u2029() => 1", "statement", False),
    ("async\nx => await x", "statement", False),
    ("async /*\n*/ x => x", "statement", True),
    ("async x => await x", "statement", True),
    # `async` takes no `function` from the next line ...
    ("async\nfunction f() { await 1 }", "statement", False),
    ("async\r\nfunction* g() { yield await 1 }", "statement", False),
    ("x = async\nfunction () {}", "statement", False),
    ("x = async /*\n*/ function () {}", "statement", False),
    ("if (a) async\nfunction f() {}", "statement", True),
    ("l: async\u2028function f() {}", "statement", True),
    ("async function f() { await 1 }", "statement", True),
    ("if (a) async function f() {}", "statement", False),
    # ... nor a method's name or `*`: in an object literal nothing reads them, in a class `async`
    # is a field and the method after it no async one.
    ("({ async\nm() {} })", "statement", False),
    ("({ async /*\n*/ m() {} })", "statement", False),
    ("({ async\r\n*g() {} })", "statement", False),
    ("({ async\n[k]() {} })", "statement", False),
    ("({ async\u2028'm'() {} })", "statement", False),
    ("({ async m() {}, async *g() {} })", "statement", True),
    ("({ async\n() {}, async\n: 1, async\n})", "statement", True),
    ("class A { async\nm() { await 1 } }", "statement", False),
    ("class A { async\n*g() { await 1 } }", "statement", False),
    ("class A { async /*\n*/ #m() { await 1 } }", "statement", False),
    ("class A { static async\nm() { await 1 } }", "statement", False),
    ("class A { async m() { await 1 } static async *g() { await 1 } }", "statement", True),
    ("class A { async\nm() {} async\n= 1; async\n}", "statement", True),
    # `get`, `set` and `static` go on over a line break when a member follows.
    ("({ get\nx() {}, set\nx(v) {} })", "statement", True),
    ("class A { get\nx() {} static\nx() {} }", "statement", True),
    ("class A { get\nx }", "statement", False),
    ("class A { get\n; set\n; static\n}", "statement", True),
    # A class field ends at a line break the next member cannot go on from.
    ("class A { x\ny }", "statement", True),
    ("class A { x y }", "statement", False),
    ("class A { x = 1\ny = 2 }", "statement", True),
    ("class A { x = 1 y = 2 }", "statement", False),
    ("class A { x\n= 1 }", "statement", True),
    ("class A { x\n() {} }", "statement", True),
    ("class A { x\n*g() {} }", "statement", True),
    ("class A { x = 1\n*g() {} }", "statement", False),
    ("class A { #x\n#y }", "statement", True),
    ("class A { x\nin }", "statement", True),
    ("class A { x = a\nin }", "statement", False),
    ("class A { x = f\n(a) }", "statement", True),
    # `let` declares across a line break, and a declaration is no statement's body.
    ("let\n[a] = b", "statement", True),
    ("let /*\n*/ x = 1", "statement", True),
    ("if (a) let\n[b] = c", "statement", False),
    ("if (a) let\nx", "statement", False),
    ("l: let\nx = 1", "statement", False),
    # After an arrow function's body a line break ends the statement: the next line's call, index
    # or template is a statement of its own, and on the same line it is refused.
    ("f = () => {}\n(g)", "statement", True),
    ("f = () => {}\r\n[a]", "statement", True),
    ("f = () => {}\u2028`t`", "statement", True),
    ("f = () => {} /*\n*/ `t${a}`", "statement", True),
    ("f = async () => {} // c\n(g)", "statement", True),
    ("f = async x => {}\u2029[a] = b", "statement", True),
    ("f = () => {} (g)", "statement", False),
    ("f = () => {} [a]", "statement", False),
    ("f = () => {} /* c */ `t`", "statement", False),
    ("f = () => {}\n.a", "statement", False),
    ("f = () => {}\n?.a", "statement", False),
    ("f = () => x\n(g)", "statement", True),
    ("class S { h = () => {}\n[a]() {} }", "statement", True),
    ("class S { h = () => {}\n(a) }", "statement", False),
    ("class S { h = () => {}\n`t` }", "statement", False),
    ("[() => {}\n[a]]", "statement", False),
    ("g(() => {}\n(a))", "statement", False),
    # `for (async` and `of` make no for-of loop, on one line or two; `async` spelt otherwise does.
    ("for (async\nof []) ;", "statement", False),
    ("for (async /*\n*/ of x) {}", "statement", False),
    ("for (async\r\nof x) ;", "statement", False),
    ("for (async\rof x) ;", "statement", False),
    ("for (async\u2028of x) ;", "statement", False),
    ("for (async\u2029of x) ;", "statement", False),
    ("for (async // c\nof x) ;", "statement", False),
    ("for (async\nof => {};;) break", "statement", False),
    ("for await (async\nof []) ;", "statement", True),
    ("for ((async)\nof []) ;", "statement", True),
    ("for (\\u0061sync\nof []) ;", "statement", True),
    ("for (let async\nof x) ;", "statement", True),
    ("for (async\nin x) ;", "statement", True),
    ("for (async\n.x of y) ;", "statement", True),
    # An optional chain takes no template, even from the next line.
    ("a?.b\n`t`", "statement", False),
    ("a?.()\n`t`", "statement", False),
    ("a?.b\n(c)", "statement", True),
    # Elsewhere a line break ends a statement only where the next token cannot go on with it, and
    # never inside a for loop's head; a do-while ends at its `)`.
    ("a\nb", "statement", True),
    ("a b", "statement", False),
    ("x\n=\n1", "statement", True),
    ("if (a)\nelse b", "statement", False),
    ("for (a\nb;;) break", "statement", False),
    ("for (;;\n) break", "statement", True),
    ("do ; while (0) x", "statement", True),
]

# The same, where only a module may say it.
COMPONENT_VALIDITY_CASES = [
    ("export\nconst a = 1", True),
    ("export\n/* c */ function f() {}", True),
    ("export\n\ndefault 1", True),
    ("export\n{ a }; var a", True),
    ("export // c\nconst a = 1", True),
    ("export\n", False),
    ("export * from 'x' with { type: 'json' };", True),
    ("import x from 'x'\nwith { type: 'json' };", True),
    ("export default class {} if (a) {}", True),
    ("import x from 'x' with { type: 'json', type: 'json' };", False),
    ("export default const x = 1;", False),
    ("export default function () {}();", False),
    ("export { '\\uD83D' as a } from 'x';", False),
    ("export default () => {}\n/a/.test(s)", True),
    ("export const f = async () => {}\n-a", True),
    ("function f(\\u0061rguments) {}", True),
    ("(function (\\u0061rguments) {})", False),
    ("export default async\nfunction () {}", False),
    ("export default async /*\n*/ function f() { await 1 }", False),
    ("export async\nfunction f() {}", False),
    ("export default async\n() => 1", False),
    ("export default async\nx => x", True),
    ("export default async function () { await 1 }", True),
]

@pytest.mark.parametrize("source, mode, ok", VALIDITY_CASES)
def test_validity_follows_the_language(source, mode, ok):
    assert analyze(source, mode)[0] is ok


@pytest.mark.parametrize("source, ok", COMPONENT_VALIDITY_CASES)
def test_module_validity_follows_the_language(source, ok):
    assert template_parser.analyze_component_source(source)[0] is ok
