"""analyze_component_source and analyze_component_scope_writes: the facts of `$component` initializers."""
import pytest

from nelvo_core._native import template_parser

source_facts = template_parser.analyze_component_source
scope_writes = template_parser.analyze_component_scope_writes


def writes(source):
    return [(name, source.encode()[ks:ke].decode(errors="surrogatepass"), source.encode()[vs:ve].decode())
            for name, ks, ke, vs, ve in scope_writes(source)]


def free_names(source):
    return [name for name, _, _ in source_facts(source)[1]]


def init(body, parameters="{ scope }"):
    return f"$component({{ init({parameters}) {{ {body} }} }})"


def test_the_worked_example():
    source = "$component({ init({ scope, count }) { scope.total = count * 2; } })"
    assert source_facts(source) == (
        True, [], [("scope", "scope", 20, 25, [(38, 43)]), ("count", "count", 27, 32, [(52, 57)])],
        [("total", 44, 49, 52, 61)])
    assert scope_writes(source) == [("total", 44, 49, 52, 61)]


@pytest.mark.parametrize("source, expected", [
    ("x = 1", []),
    (init("scope.a = 1"), [("a", "a", "1")]),
    ("$component(({ scope }) => { scope.a = 1; })", [("a", "a", "1")]),
    ("$component(({ scope }) => scope.a = 1)", [("a", "a", "1")]),
    ("$component(function ({ scope }) { scope.a = 1 })", [("a", "a", "1")]),
    ("$component?.(({ scope }) => { scope.a = 1 })", [("a", "a", "1")]),
    ("$component({ 'init': ({ scope }) => { scope.a = 1 } })", [("a", "a", "1")]),
    ("$component({ ['init']: function ({ scope }) { scope.a = 1 } })", [("a", "a", "1")]),
    ("$component({ async init({ scope }) { scope.a = 1 } })", [("a", "a", "1")]),
    ("$component({ get init() { return 1 } })", []),
    ("$component({ init: { init({ scope }) { scope.a = 1 } } })", [("a", "a", "1")]),
    ("const $component = f; $component({ init({ scope }) { scope.a = 1 } })", []),
    ("import { $component } from 'x'; $component({ init({ scope }) { scope.a = 1 } })", []),
    ("$component(...defs)", []),
    ("$component()", []),
    ("$component`x`", []),
    ("new $component({ init({ scope }) { scope.a = 1 } })", []),
    (init("scope.a = x", "scope"), []),
    (init("scope.a = x", "{ scope } = {}"), []),
    (init("s.x = 1; scope.x = 2", "{ scope: s }"), [("x", "x", "1")]),
    (init("s.x = 1", "{ scope: s = {} }"), [("x", "x", "1")]),
    (init("scope.x = 1", "{ scope = {} }"), [("x", "x", "1")]),
    (init("scope['a-b'] = v; scope[k] = 1; scope[`t`] = 2; scope[`${t}`] = 3; scope[1] = 4"),
     [("a-b", "'a-b'", "v"), ("t", "`t`", "2")]),
    (init("scope.x += 1; scope.x++; scope.a.b = 1; delete scope.x; ({ a: scope.d } = o)"), []),
    (init("scope.x = scope.y = 0"), [("x", "x", "scope.y = 0"), ("y", "y", "0")]),
    (init("(scope.p) = 1; (scope).q = 2; (((scope))).r = 3"), [("p", "p", "1"), ("q", "q", "2"), ("r", "r", "3")]),
    (init("setTimeout(() => { scope.t = 1 }); function f() { scope.f = 1 } if (a) { scope.i = 1 } "
          "for (;;) { scope.l = 1 } try { scope.y = 1 } catch { scope.c = 1 }"),
     [("i", "i", "1"), ("l", "l", "1"), ("y", "y", "1"), ("c", "c", "1")]),
    (init("{ let scope = {}; scope.inner = 1 } scope.outer = 1"), [("outer", "outer", "1")]),
    (init("scope.a = 1; scope = other; scope.b = 2;"), [("a", "a", "1")]),
    (init("(scope) = other; scope.b = 2;"), []),
    (init("Object.assign(scope, { a: 1, b, ...rest, [k]: 2, 'c': 3, m() {} })"),
     [("a", "a", "1"), ("b", "b", "b"), ("c", "'c'", "3"), ("m", "m", "() {}")]),
    (init("Object.assign(scope); Object.assign(scope, ({ a: 1 })); Object.assign(...x, { a: 1 }); Object.assign(other, { a: 1 })"),
     []),
    (init("(Object.assign)(scope, { a: 1 }); Object['assign'](scope, { b: 2 })"), [("a", "a", "1"), ("b", "b", "2")]),
    (init("class C extends (scope.h = H) { static { scope.s = 1 } f = scope.v = 2; [scope.k = 'k']() {} m() { scope.m = 1 } }"),
     [("h", "h", "H"), ("s", "s", "1"), ("v", "v", "2"), ("k", "k", "'k'")]),
    (init("scope.b = 1") + "; " + init("scope.a = 1; scope.b = 2"), [("b", "b", "1"), ("a", "a", "1"), ("b", "b", "2")]),
    (init("scope['\\uD800'] = 1; scope[`x\r\ny`] = 2"), [("\ud800", "'\\uD800'", "1"), ("x\ny", "`x\r\ny`", "2")]),
])
def test_scope_writes(source, expected):
    assert writes(source) == expected
    assert [w[0] for w in source_facts(source)[3]] == [w[0] for w in expected]


@pytest.mark.parametrize("source, expected", [
    (init("scope.total = Math.max(count, limit)", "{ scope, count }"), ["Math", "limit"]),
    (init("scope.a = x", "scope"), ["x"]),
    ("y; " + init("scope.a = x"), ["x"]),
    (init("return arguments[0]"), []),
    ("$component(({ scope }) => arguments)", ["arguments"]),
    ("let z; " + init("scope.a = z + w"), ["w"]),
])
def test_free_references_lie_inside_initializers(source, expected):
    assert free_names(source) == expected


def test_init_parameters_and_their_references():
    source = init("scope.n = c + d + e; c = 1", "{ scope, count: c = 0, d, e = 1, items: [i], ['k']: k, [x]: y, ...rest }")
    ok, _, parameters, _ = source_facts(source)
    assert ok
    assert [(key, local) for key, local, *_ in parameters] == [
        ("scope", "scope"), ("count", "c"), ("d", "d"), ("e", "e"), ("k", "k")]
    encoded = source.encode()
    for key, local, start, end, references in parameters:
        assert encoded[start:end].decode() == local
        assert references == sorted(set(references))
        assert all(encoded[s:e].decode() == local for s, e in references)
    count = parameters[1]
    assert len(count[4]) == 2  # the read and the write


@pytest.mark.parametrize("source", ["$component(", "let a; let a", "<div/>", "$component({ init({ scope }) { with (a) {} } })"])
def test_unparsable_source(source):
    assert source_facts(source) == (False, [], [], [])
    assert scope_writes(source) == []


@pytest.mark.parametrize("source", ["eval: ;", "arguments: for (;;) break arguments", "eval: arguments: ;"])
def test_labels_may_be_named_eval_or_arguments(source):
    # Module code refuses `eval` and `arguments` as bindings, not as labels.
    assert source_facts(source) == (True, [], [], [])


def test_arguments():
    assert scope_writes(input="x") == []
    assert source_facts(input="x") == (True, [], [], [])
    with pytest.raises(TypeError, match="argument 'input'"):
        source_facts(1)
    with pytest.raises(TypeError, match="argument 'input'"):
        scope_writes(None)
    with pytest.raises(TypeError):
        scope_writes()


@pytest.mark.parametrize("source", [
    "$component(" * 50_000,
    "$component({ init: " * 20_000 + "({ scope }) => { scope.a = 1 }" + " })" * 20_000,
    init("scope.a = " * 30_000 + "1"),
    "$component(({ scope }) => {" + "{" * 10_000 + "scope.a = 1" + "}" * 10_000 + "})",
], ids=lambda source: f"{source[:14]!r}x{len(source)}")
def test_hostile_input_never_crashes(source):
    ok, *_ = source_facts(source)
    assert ok in (True, False)
