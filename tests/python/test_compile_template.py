"""compile_template: the binding, the generated source of every construct, and refused trees."""
import os
import random
import subprocess
import sys
import threading

import pytest

from nelvo_core._native import template_parser as tp

Kind = tp.HtmlAttrKind
EMPTY_SOURCE = "def generate_template():\n    body = []\n    return body\n"
HEAD, TAIL = "def generate_template():\n    body = ", "\n    return body\n"


def compiled(template, lang=None):
    """The generated source, checked for its frame and for CPython accepting it (a deep body
    is built in statements before `body`'s own)."""
    source = tp.compile_template(template, lang)
    assert source.startswith("def generate_template():\n") and "\n    body = " in source and source.endswith(TAIL)
    compile(source, "<generated>", "exec")
    return source


def body_of(source_text):
    """The list that generate_template() returns, as generated for a parsed template."""
    return compiled(tp.parse_template(source_text))[len(HEAD):-len(TAIL)]


def compile_error(template, exception=ValueError):
    with pytest.raises(exception) as info:
        tp.compile_template(template)
    assert type(info.value) is exception
    return info.value.args[0]


# ---- Hand-built trees: what the parser would give, and what it never gives.

def tok(content, start=0):
    return tp.Token(content, start, start + len(content.encode()), (1, start + 1))


def attr(key, value=None, kind=Kind.Static, used=(), written=True, pattern=None, start=0):
    """An attribute `key="value"` (without value when `value` is None); `written=False` drops
    the written value but keeps the inner one, which the parser never does."""
    whole = key if value is None else f'{key}="{value}"'
    written_value = tok(f'"{value}"') if value is not None and written else None
    inner = tok(value) if value is not None else None
    return tp.HtmlAttr(tok(whole, start), tok(key, start), written_value, inner, '"' if written_value else None,
                       kind, [], [tok(name) for name in used], pattern)


def node(name, attrs=(), body=None, used=(), introduced=(), fills=False):
    """A node with body (a list of elements) or, when `body` is None, without."""
    start = tp.HtmlStartTag(tok(f"<{name}>"), tok(name, 1), list(attrs), body is None, [])
    used_tokens, introduced_tokens = [tok(n) for n in used], [tok(n) for n in introduced]
    if body is None:
        return tp.TemplateElement.Node(tp.Node.SelfClosing(start, used_tokens, introduced_tokens, [], fills))
    end = tp.HtmlEndTag(tok(f"</{name}>", 10), tok(name, 12), [])
    return tp.TemplateElement.Node(tp.Node.WithBody(start, end, template(*body), used_tokens, introduced_tokens, [],
                                                    fills))


def text(content, start=0):
    return tp.TemplateElement.Text(tp.Text(tok(content, start)))


def expr(value, used=(), start=0):
    return tp.TemplateElement.Expr(tp.Expr(tok("{{" + value + "}}", start), tok(value, start + 2),
                                           [tok(name) for name in used], []))


def template(*elements):
    return tp.Template(list(elements), None, [], None)


# ---- The binding

def test_an_empty_template_compiles_to_an_empty_body():
    assert compiled(template()) == EMPTY_SOURCE
    assert tp.compile_template(template=template(), lang=None) == EMPTY_SOURCE
    assert tp.compile_template(template(), "python") == EMPTY_SOURCE
    assert tp.compile_template(tp.parse_template("")) == EMPTY_SOURCE


@pytest.mark.parametrize("lang, message", [
    ("go", "Compile error: Go code generation is not yet implemented"),
    ("php", "Compile error: PHP code generation is not yet implemented"),
    ("js", "Compile error: JavaScript code generation is not yet implemented"),
    ("javascript", "Compile error: JavaScript code generation is not yet implemented"),
    ("rust", "Compile error: Rust code generation is not yet implemented"),
    ("Python", "Unknown language: 'Python'. Supported: python, js, php, go, rust"),
    ("", "Unknown language: ''. Supported: python, js, php, go, rust"),
])
def test_languages_other_than_python_are_refused(lang, message):
    with pytest.raises(ValueError) as info:
        tp.compile_template(tp.parse_template(""), lang)
    assert type(info.value) is ValueError
    assert info.value.args == (message,)


def test_a_compile_error_comes_before_the_backend_refusal():
    with pytest.raises(ValueError, match="First node in IfNode group must be n-if"):
        tp.compile_template(template(node("n-else", body=[])), "go")


@pytest.mark.parametrize("call, message", [
    (lambda: tp.compile_template("not a template"), "argument 'template': 'str' object cannot be cast as 'Template'"),
    (lambda: tp.compile_template(tp.Text(tok("x"))), "argument 'template': 'Text' object cannot be cast as 'Template'"),
    (lambda: tp.compile_template(template(), 1), "argument 'lang': 'int' object cannot be cast as 'str'"),
    (lambda: tp.compile_template(), "compile_template() missing 1 required positional argument: 'template'"),
    (lambda: tp.compile_template(template(), "python", 1),
     "compile_template() takes from 1 to 2 positional arguments but 3 were given"),
    (lambda: tp.compile_template(template(), language="python"),
     "compile_template() got an unexpected keyword argument 'language'"),
])
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_a_bad_template_is_reported_before_an_unknown_language():
    with pytest.raises(TypeError):
        tp.compile_template(None, "perl")


def test_the_docstring_and_signature():
    assert tp.compile_template.__text_signature__ == "(template, lang=None)"
    assert tp.compile_template.__doc__.startswith("Compile a parsed Template AST into host-language source code.\n")
    assert tp.compile_template.__doc__.endswith(
        "- ValueError: If compilation fails or an unknown language is specified.")


def test_the_template_is_left_unchanged_and_compiles_the_same_again():
    parsed = tp.parse_template('<ul><li n-for="x in xs" #n-key="x">{{ x }}</li></ul><n-card #n-ignore/>')
    before = repr(parsed)
    first = tp.compile_template(parsed)
    assert repr(parsed) == before
    assert tp.compile_template(parsed) == first


# ---- Golden outputs: parsed source -> the list that generate_template() returns

@pytest.mark.parametrize("source, body", [
    # Text, expressions and raw blocks
    ('<p class="x">Hi {{name}}</p>',
     '["""<p class=\\"x\\">Hi """, ExprNode(source, (16, 24,), """name""", ("name",)), """</p>""",]'),
    ('a"b\\c\rd\ne', '["""a\\"b\\\\c\\rd\ne""",]'),
    ('ends with "', '["""ends with \\"""",]'),
    ("a<br/>b", '["""a<br/>b""",]'),
    ("{{ a + a }}", '[ExprNode(source, (0, 11,), """a + a """, ("a", "a",)),]'),
    ("<n-raw>a{{b}}<i>c</i></n-raw>", '["""a{{b}}<i>c</i>""",]'),
    ("<n-raw></n-raw>", "[]"),
    ("<p><n-raw></n-raw></p>", '["""<p></p>""",]'),
    # HTML elements
    ('<div id="a" hidden></div>', '["""<div id=\\"a\\" hidden></div>""",]'),
    ('<div title=""></div>', '["""<div title></div>""",]'),
    ("<p class='a' size=3></p>", '["""<p class=\'a\' size=3></p>""",]'),
    ('<div :value="x"></div>', '["""<div :value=\\"x\\"></div>""",]'),
    ('<span data-nevx="1"></span>', '["""<span data-nevx=\\"1\\"></span>""",]'),
    ('<div @n-click="x"></div>',
     '["""<div""", ElementAttrsNode(source, (0, 18,), (StaticHtmlAttr(source, (5, 17,), """@n-click""", """x""", ()),),'
     ' ()), """></div>""",]'),
    ('<span data-NEV-x="1"></span>',
     '["""<span""", ElementAttrsNode(source, (0, 21,), (StaticHtmlAttr(source, (6, 20,), """data-NEV-x""", """1""", ()),'
     '), ()), """></span>""",]'),
    ('<div n-x="y" disabled title=""></div>',
     '["""<div""", ElementAttrsNode(source, (0, 31,), (ExprHtmlAttr(source, (5, 12,), """n-x""", """y""", ("y",)), '
     'StaticHtmlAttr(source, (13, 21,), """disabled""", True, ()), StaticHtmlAttr(source, (22, 30,), """title""", True, '
     '()),), ("y",)), """></div>""",]'),
    ('<div n-title="a + a"></div>',
     '["""<div""", ElementAttrsNode(source, (0, 21,), (ExprHtmlAttr(source, (5, 20,), """n-title""", """a + a""", '
     '("a", "a",)),), ("a",)), """></div>""",]'),
    ("<div/>", '["""<div></div>""",]'),
    ("<br/>", '["""<br/>""",]'),
    ("<BR/>", '["""<BR/>""",]'),
    ('<a #n-ignore href="/"></a>', '["""<a href=\\"/\\" data-nelvo-morph=\\"ignore\\"></a>""",]'),
    ('<li #n-key="item.id"></li>',
     '["""<li""", ElementKeyNode(ExprHtmlAttr(source, (4, 20,), """#n-key""", """item.id""", ("item",))), '
     '"""></li>""",]'),
    ('<div n-label="  <>Hello</>  "></div>',
     '["""<div""", ElementAttrsNode(source, (0, 30,), (TemplateHtmlAttr(source, (5, 29,), """n-label""", """Hello""", '
     '()),), ()), """></div>""",]'),
    ('<div n-label="<></>"></div>',
     '["""<div""", ElementAttrsNode(source, (0, 21,), (TemplateHtmlAttr(source, (5, 20,), """n-label""", """""", ()),),'
     ' ()), """></div>""",]'),
    # n-element
    ('<n-element is="section">a{{b}}</n-element>',
     '["""<section>a""", ExprNode(source, (25, 30,), """b""", ("b",)), """</section>""",]'),
    ('<n-element IS="p" class="c">y</n-element>', '["""<p class=\\"c\\">y</p>""",]'),
    ('<n-element is="img"></n-element>', '["""<img/>""",]'),
    ('<n-element is="img"> </n-element>', '["""<img/>""",]'),
    ('<n-element is="div" n-bind="attrs"></n-element>',
     '[ComponentNode(source, (0, 47,), (StaticHtmlAttr(source, (11, 19,), """is""", """div""", ()), '
     'ExprHtmlAttr(source, (20, 34,), """n-bind""", """attrs""", ("attrs",)),), [], ("attrs",), """element""", '
     'False),]'),
    ('<n-element n-is="tag"></n-element>',
     '[ComponentNode(source, (0, 34,), (ExprHtmlAttr(source, (11, 21,), """n-is""", """tag""", ("tag",)),), [], '
     '("tag",), """element""", False),]'),
    # Control flow
    ('<n-if cond="a">yes</n-if><n-else>no</n-else>',
     '[IfNode(source, (((0, 25,), (ExprHtmlAttr(source, (6, 14,), """cond""", """a""", ("a",)),), ["""yes""",], (),), '
     '((25, 44,), (), ["""no""",], (),),), ("a",)),]'),
    ('<li n-for="x in xs">{{x}}</li>',
     '[ForNode(source, (((0, 30,), (ExprHtmlAttr(source, (4, 19,), """each""", """x in xs""", ("xs",)),), ["""<li>""", '
     'ExprNode(source, (20, 25,), """x""", ("x",)), """</li>""",], ("x",),),), ("xs",)),]'),
    ('<p n-if="a">x</p>',
     '[IfNode(source, (((0, 17,), (ExprHtmlAttr(source, (3, 11,), """cond""", """a""", ("a",)),), ["""<p>x</p>""",], '
     '(),),), ("a",)),]'),
    ('<n-if cond="a"><p>x</p></n-if>',
     '[IfNode(source, (((0, 30,), (ExprHtmlAttr(source, (6, 14,), """cond""", """a""", ("a",)),), ["""<p>x</p>""",], '
     '(),),), ("a",)),]'),
    ('<p n-if="a">x</p><p n-else>y</p>',
     '[IfNode(source, (((0, 17,), (ExprHtmlAttr(source, (3, 11,), """cond""", """a""", ("a",)),), ["""<p>x</p>""",], '
     '(),), ((17, 32,), (), ["""<p>y</p>""",], (),),), ("a",)),]'),
    ('<n-if cond="a">1</n-if>  \n<n-elif cond="b">2</n-elif>  \n',
     '[IfNode(source, (((0, 23,), (ExprHtmlAttr(source, (6, 14,), """cond""", """a""", ("a",)),), ["""1""",], (),), '
     '((26, 53,), (ExprHtmlAttr(source, (34, 42,), """cond""", """b""", ("b",)),), ["""2""",], (),),), ("a", "b",)), '
     '"""  \n""",]'),
    ('<n-if cond="a"/><n-elif cond="b"/><n-else>z</n-else>',
     '[IfNode(source, (((0, 16,), (ExprHtmlAttr(source, (6, 14,), """cond""", """a""", ("a",)),), [], (),), '
     '((16, 34,), (ExprHtmlAttr(source, (24, 32,), """cond""", """b""", ("b",)),), [], (),), ((34, 52,), (), '
     '["""z""",], (),),), ("a", "b",)),]'),
    ('<li n-if="a" n-for="x in xs">{{x}}</li>',
     '[IfNode(source, (((0, 39,), (ExprHtmlAttr(source, (4, 12,), """cond""", """a""", ("a",)),), [ForNode(source, '
     '(((0, 39,), (ExprHtmlAttr(source, (13, 28,), """each""", """x in xs""", ("xs",)),), ["""<li>""", '
     'ExprNode(source, (29, 34,), """x""", ("x",)), """</li>""",], ("x",),),), ("xs",)),], (),),), ("xs", "a",)),]'),
    ('<n-for each="x in xs">{{x}}</n-for><n-empty>none</n-empty>',
     '[ForNode(source, (((0, 35,), (ExprHtmlAttr(source, (7, 21,), """each""", """x in xs""", ("xs",)),), '
     '[ExprNode(source, (22, 27,), """x""", ("x",)),], ("x",),), ((35, 58,), (), ["""none""",], (),),), ("xs",)),]'),
    ('<n-for each="ｘ in xs">{{x}}</n-for>',
     '[ForNode(source, (((0, 37,), (ExprHtmlAttr(source, (7, 23,), """each""", """ｘ in xs""", ("xs",)),), '
     '[ExprNode(source, (24, 29,), """x""", ("x",)),], ("x",),),), ("xs",)),]'),
    # Every name tuple lists names as Python reads them (NFKC); the expression text stays as written.
    ('<n-if cond="ｘ">1</n-if><n-elif cond="x">2</n-elif>',
     '[IfNode(source, (((0, 25,), (ExprHtmlAttr(source, (6, 16,), """cond""", """ｘ""", ("x",)),), ["""1""",], (),), '
     '((25, 52,), (ExprHtmlAttr(source, (33, 41,), """cond""", """x""", ("x",)),), ["""2""",], (),),), ("x",)),]'),
    ('<p n-for="k, v in d.items()" class="c">{{v}}</p>',
     '[ForNode(source, (((0, 48,), (ExprHtmlAttr(source, (3, 28,), """each""", """k, v in d.items()""", ("d",)),), '
     '["""<p class=\\"c\\">""", ExprNode(source, (39, 44,), """v""", ("v",)), """</p>""",], ("k", "v",),),), ("d",)),]'),
    ('<ul><li n-for="x in xs" #n-key="x.id">{{x}}</li></ul>',
     '["""<ul>""", ForNode(source, (((4, 48,), (ExprHtmlAttr(source, (8, 23,), """each""", """x in xs""", ("xs",)),), '
     '["""<li""", ElementKeyNode(ExprHtmlAttr(source, (24, 37,), """#n-key""", """x.id""", ("x",))), """>""", '
     'ExprNode(source, (38, 43,), """x""", ("x",)), """</li>""",], ("x",),),), ("xs",)), """</ul>""",]'),
    # Components, fills and slots
    ('<n-Card title="x"/>',
     '[ComponentNode(source, (0, 19,), (StaticHtmlAttr(source, (8, 17,), """title""", """x""", ()),), [], (), '
     '"""card""", False),]'),
    ('<n-Card #n-key="item.id" #n-ignore>hi</n-Card>',
     '[ComponentNode(source, (0, 46,), (), ["""hi""",], ("item",), """card""", False, ("range", ("key", '
     'ExprHtmlAttr(source, (8, 24,), """#n-key""", """item.id""", ("item",)),), ("morph", "ignore",),)),]'),
    ('<n-Card #n-ignore #n-key="item.id">hi</n-Card>',
     '[ComponentNode(source, (0, 46,), (), ["""hi""",], ("item",), """card""", False, ("range", ("key", '
     'ExprHtmlAttr(source, (18, 34,), """#n-key""", """item.id""", ("item",)),), ("morph", "ignore",),)),]'),
    ("<n-UserCard></n-UserCard>", '[ComponentNode(source, (0, 25,), (), [], (), """usercard""", False),]'),
    ('<n-component is="UserCard"></n-component>',
     '[ComponentNode(source, (0, 41,), (), [], (), """usercard""", False),]'),
    ('<n-component is="UserCard" IS="x"></n-component>',
     '[ComponentNode(source, (0, 48,), (StaticHtmlAttr(source, (27, 33,), """IS""", """x""", ()),), [], (), '
     '"""usercard""", False),]'),
    ('<n-component is="A" n-bind="props"></n-component>',
     '[ComponentNode(source, (0, 49,), (StaticHtmlAttr(source, (13, 19,), """is""", """A""", ()), '
     'ExprHtmlAttr(source, (20, 34,), """n-bind""", """props""", ("props",)),), [], ("props",), """component""", '
     'False),]'),
    ('<n-card n-label="<>Hi {{ name }}</>"></n-card>',
     '[ComponentNode(source, (0, 46,), (TemplateHtmlAttr(source, (8, 36,), """n-label""", """Hi {{ name }}""", '
     '("name",)),), [], ("name",), """card""", False),]'),
    ('<n-card><n-fill name="footer">x</n-fill></n-card>',
     '[ComponentNode(source, (0, 49,), (), [FillNode(source, (8, 40,), (StaticHtmlAttr(source, (16, 29,), """name""", '
     '"""footer""", ()),), ["""x""",], (), ()),], (), """card""", True),]'),
    ('<n-card><n-fill name="f"></n-fill></n-card>',
     '[ComponentNode(source, (0, 43,), (), [FillNode(source, (8, 34,), (StaticHtmlAttr(source, (16, 24,), """name""", '
     '"""f""", ()),), [], (), ()),], (), """card""", True),]'),
    ('<n-card><n-fill name="row" data="{a as x, b as y}">{{x}}</n-fill></n-card>',
     '[ComponentNode(source, (0, 74,), (), [FillNode(source, (8, 65,), (StaticHtmlAttr(source, (16, 26,), """name""", '
     '"""row""", ()), StaticHtmlAttr(source, (27, 50,), """data""", FillDataBinding((("a", "x",), ("b", "y",),), ""), '
     '()),), [ExprNode(source, (51, 56,), """x""", ("x",)),], (), ("x", "y",)),], (), """card""", True),]'),
    ('<n-card><n-fill name="row" data="{a as ｘ, **ｒest}">{{ｘ}}</n-fill></n-card>',
     '[ComponentNode(source, (0, 80,), (), [FillNode(source, (8, 71,), (StaticHtmlAttr(source, (16, 26,), """name""", '
     '"""row""", ()), StaticHtmlAttr(source, (27, 54,), """data""", FillDataBinding((("a", "x",),), "rest"), ()),), '
     '[ExprNode(source, (55, 62,), """ｘ""", ("x",)),], (), ("x", "rest",)),], (), """card""", True),]'),
    ('<n-card><n-fill name="row" data="row"></n-fill></n-card>',
     '[ComponentNode(source, (0, 56,), (), [FillNode(source, (8, 47,), (StaticHtmlAttr(source, (16, 26,), """name""", '
     '"""row""", ()), StaticHtmlAttr(source, (27, 37,), """data""", """row""", ()),), [], (), ("row",)),], (), '
     '"""card""", True),]'),
    ("<n-slot/>", "[SlotNode(source, (0, 9,), (), [], (), ()),]"),
    ('<n-slot name="s" n-required="r">fallback</n-slot>',
     '[SlotNode(source, (0, 49,), (StaticHtmlAttr(source, (8, 16,), """name""", """s""", ()), ExprHtmlAttr(source, '
     '(17, 31,), """n-required""", """r""", ("r",)),), ["""fallback""",], ("r",), ()),]'),
])
def test_generated_source(source, body):
    assert body_of(source) == body


# A chain of one binary operator is no nesting, in a template as in the sandbox.
@pytest.mark.parametrize("source", [
    "{{ " + " + ".join(["a"] * 1_000) + " }}",
    '<p n-if="' + " and ".join(["a"] * 1_000) + " or " + " - ".join(["b"] * 1_000) + '">{{ a * b' + " * a" * 999 +
    " }}</p>",
])
def test_a_long_operator_chain_parses_and_compiles(source):
    body = body_of(source)
    assert '("a",' in body or '("a", "b",)' in body
    assert body.count(" + a") + body.count(" * a") + body.count(" - b") >= 999


# A name tuple lists names as Python reads them (NFKC), so every node agrees with the sandbox,
# which reads `secret`; the syntax tree keeps the names as written, with their positions.
@pytest.mark.parametrize("source", [
    '<n-card n-x="\uff53ecret"/>{{ \uff53ecret }}',
    '<p n-if="\uff53ecret" n-title="\uff53ecret">{{ \uff53ecret }}</p><p n-else></p>',
    '<li n-for="x in \uff53ecret">{{ \uff53ecret }}</li>',
])
def test_compiled_names_are_the_names_python_reads(source):
    template = tp.parse_template(source)
    assert "\uff53ecret" in [name.content for name in template.used_variables]
    generated = tp.compile_template(template)
    assert '"secret",' in generated and '"\uff53ecret",' not in generated
    assert '\uff53ecret"""' in generated  # the expression text itself as written


@pytest.mark.parametrize("source, exception, message", [
    ('<n-element is="img"> x </n-element>', SyntaxError,
     "Compile error: <n-element>: void element 'img' cannot have children"),
    ('<n-element is="1x"></n-element>', SyntaxError, 'Compile error: <n-element>: "1x" is not a valid HTML tag name'),
    ('<n-element is="a\tb"></n-element>', SyntaxError,
     'Compile error: <n-element>: "a\\tb" is not a valid HTML tag name'),
])
def test_compile_errors_of_parsed_templates(source, exception, message):
    error = compile_error(tp.parse_template(source), exception)
    assert error == message


def test_a_syntax_error_carries_no_position():
    with pytest.raises(SyntaxError) as info:
        tp.compile_template(tp.parse_template('<n-element is="1x"></n-element>'))
    assert (info.value.filename, info.value.lineno, info.value.offset) == (None, None, None)


# ---- Hand-built trees

STRAY_ELSE = node("n-else", body=[text("x")])


@pytest.mark.parametrize("tree, message", [
    (template(node("div", [attr("id", "a", written=False)], body=[])),
     "Internal error: static attribute 'id' reached the compiler without its written value"),
    (template(STRAY_ELSE), "First node in IfNode group must be n-if"),
    (template(node("n-elif", [attr("cond", "a", Kind.Expression)], body=[])), "First node in IfNode group must be n-if"),
    (template(node("n-empty")), "First node in ForNode group must be n-for"),
    (template(node("n-if", [attr("cond", "a", Kind.Expression)], body=[]), text("words"), STRAY_ELSE),
     "First node in IfNode group must be n-if"),
    (template(node("n-fill", [attr("name", "a"), attr("data", "b"), attr("#n-key", "k", Kind.Meta)], body=[])),
     "Internal error: '#n-*' attribute '#n-key' reached ordinary attribute compilation"),
    (template(node("n-if", [attr("#n-ignore", kind=Kind.Meta)], body=[])),
     "Internal error: '#n-*' attribute '#n-ignore' reached ordinary attribute compilation"),
    (template(node("li", [attr("#n-key", kind=Kind.Meta)], body=[])),
     "Internal error: '#n-key' reached the compiler without its expression value"),
    (template(node("li", [attr("#n-key", " \n", Kind.Meta)], body=[])),
     "Internal error: '#n-key' reached the compiler without its expression value"),
    (template(node("li", [attr("#n-foo", kind=Kind.Meta)], body=[])),
     "Internal error: unexpected '#n-*' attribute '#n-foo' reached the compiler (the parser accepts only '#n-key' and "
     "'#n-ignore')"),
    (template(node("n-card", [attr("#n-key", "a", Kind.Meta), attr("#n-key", "b", Kind.Meta)])),
     "Internal error: duplicate '#n-key' metadata on component tag"),
    (template(node("n-card", [attr("#n-ignore", kind=Kind.Meta), attr("#n-ignore", kind=Kind.Meta)])),
     "Internal error: duplicate '#n-ignore' metadata on component tag"),
    (template(node("n-card", [attr("#n-foo", kind=Kind.Meta)])),
     "Internal error: unexpected '#n-*' attribute '#n-foo' on component tag"),
    # The body is compiled before the meta attributes are looked at.
    (template(node("n-card", [attr("#n-foo", kind=Kind.Meta)], body=[STRAY_ELSE])),
     "First node in IfNode group must be n-if"),
    # An error deep inside bodies ends the whole compilation.
    (template(node("div", body=[node("n-card", body=[node("p", body=[STRAY_ELSE])])])),
     "First node in IfNode group must be n-if"),
    # Names are printed unescaped: anything that would end or break the literal is refused.
    (template(expr("x", used=['a"b'])), 'Internal error: the name "a\\"b" cannot be written into the generated code'),
    (template(expr("x", used=["a\nb"])), 'Internal error: the name "a\\nb" cannot be written into the generated code'),
    (template(node("n-card", used=["a\\"])), 'Internal error: the name "a\\\\" cannot be written into the generated code'),
    (template(node("n-card", body=[node("n-fill", [attr("data", "d", pattern=tp.FillDataPattern(
        tok("{a as \uff02}"), None, [tp.FillDataField(tok("a"), tok("\uff02"))], None))], body=[])])),
     'Internal error: the name "\\"" cannot be written into the generated code'),
])
def test_trees_the_parser_never_gives_are_refused(tree, message):
    assert compile_error(tree) == f"Compile error: {message}"


@pytest.mark.parametrize("tag", ["n-element", "n-Component"])
def test_both_is_and_n_is_are_refused(tag):
    tree = template(node(tag, [attr("is", "a"), attr("n-is", "b", Kind.Expression, used=["b"])], body=[]))
    assert compile_error(tree, SyntaxError) == f"Compile error: <{tag}> accepts either 'is' or 'n-is', not both"


@pytest.mark.parametrize("tree, body", [
    # Reserved names are exact: other spellings are components or elements.
    (template(node("n-If", body=[text("x")])), '[ComponentNode(source, (0, 17,), (), ["""x""",], (), """if""", False),]'),
    (template(node("N-IF", body=[text("x")])), '["""<N-IF>x</N-IF>""",]'),
    (template(node("n", body=[])), '["""<n></n>""",]'),
    # A component name keeps non-ASCII letters as written.
    (template(node("n-Ünit")), '[ComponentNode(source, (0, 9,), (), [], (), """Ünit""", False),]'),
    # Template values: fragments are stripped, anything else is kept, no value is empty.
    (template(node("n-card", [attr("n-x", "<>x", Kind.Template), attr("n-y", kind=Kind.Template)])),
     '[ComponentNode(source, (0, 8,), (TemplateHtmlAttr(source, (0, 9,), """n-x""", """<>x""", ()), '
     'TemplateHtmlAttr(source, (0, 3,), """n-y""", """""", ()),), [], (), """card""", False),]'),
    # A value on a bare directive is dropped with its variables.
    (template(node("n-if", [attr("cond", "a", Kind.Expression, used=["a"])], body=[], used=["a"]),
              node("p", [attr("n-else", "z", Kind.Expression, used=["z"])], body=[text("y")], used=["z"])),
     '[IfNode(source, (((0, 17,), (ExprHtmlAttr(source, (0, 8,), """cond""", """a""", ("a",)),), [], (),), '
     '((0, 14,), (), ["""<p>y</p>""",], (),),), ("a",)),]'),
    # An element that contains fills stays a component.
    (template(node("n-element", [attr("is", "div")], body=[], fills=True)),
     '[ComponentNode(source, (0, 22,), (StaticHtmlAttr(source, (0, 8,), """is""", """div""", ()),), [], (), '
     '"""element""", True),]'),
    # NUL cannot appear in Python source: it is written as an escape.
    (template(text("a\0" "1")), '["""a\\x001""",]'),
    # Literals merge across levels; names never need merging in a value list but would merge.
    (template(text("a"), node("b", body=[text("c")]), text("d")), '["""a<b>c</b>d""",]'),
])
def test_hand_built_trees(tree, body):
    assert compiled(tree)[len(HEAD):-len(TAIL)] == body


def test_deep_trees_compile_without_exhausting_a_small_stack():
    depth = 1000  # built by nested constructors, each copying the tree below it
    elements = [text("x")]
    for index in range(depth):
        elements = [node("n-card" if index % 2 else "div", body=elements)]
    tree = template(*elements)
    results = []
    threading.stack_size(256 * 1024)
    try:
        worker = threading.Thread(target=lambda: results.append(tp.compile_template(tree)))
        worker.start()
        worker.join()
    finally:
        threading.stack_size(0)
    assert results[0].count("ComponentNode(") == depth // 2
    assert results[0].count("<div>") == depth // 2


def test_the_deepest_parsed_template_compiles():
    depth = 512
    source = "".join(f'<li n-if="a" n-for="x{level} in xs">' for level in range(depth)) + "</li>" * depth
    generated = tp.compile_template(tp.parse_template(source))
    assert generated.count("IfNode(") == depth and generated.count("ForNode(") == depth


# Each shape nests one level in another, as recursive menus and tree views do; every level is
# dynamic, so the generated code nests at least one bracket per level.
DEEP_SHAPES = {
    "n-if": ('<p n-if="a">', "</p>"),
    "n-for": ('<li n-for="x{} in xs">', "</li>"),
    "n-if and n-for": ('<li n-if="c" n-for="x{} in xs">', "</li>"),
    "n-if with n-elif and n-else": ('<p n-if="a">', '</p><p n-elif="b">b</p><p n-else>c</p>'),
    "components": ("<n-card>", "</n-card>"),
    "components with attributes and keys": ('<n-card title="t" :n-on="h" #n-key="k">', "</n-card>"),
    "expression attributes": ('<div n-class="a">', "</div>"),
    "interpolations": ("<div>{{{{ a }}}}", "</div>"),
}
DEEP_CALLS = {"n-if": "IfNode(", "n-for": "ForNode(", "n-if and n-for": "ForNode(",
              "n-if with n-elif and n-else": "IfNode(", "components": "ComponentNode(",
              "components with attributes and keys": "ComponentNode(",
              "expression attributes": "ElementAttrsNode(", "interpolations": "ExprNode("}


def deep_template(shape, depth):
    opening, closing = DEEP_SHAPES[shape]
    return "".join(opening.format(level) for level in range(depth)) + closing * depth


# The generated code of deep templates, compiled by CPython on a thread of 128 KiB of stack.
SMALL_STACK_COMPILE = """
import sys, threading
codes = sys.stdin.read().split("\\0")
compiled = []
def run():
    for code in codes:
        compile(code, "<generated>", "exec")
        compiled.append(code)
threading.stack_size(128 << 10)
worker = threading.Thread(target=run)
worker.start()
worker.join()
print(len(compiled))
"""


@pytest.mark.parametrize("depth", [50, 100, 200, 400, 511])
@pytest.mark.parametrize("shape", DEEP_SHAPES)
def test_templates_nested_as_deep_as_the_parser_allows_compile(shape, depth):
    generated = compiled(tp.parse_template(deep_template(shape, depth)))  # compiled by CPython
    assert generated.count(DEEP_CALLS[shape]) == depth


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""), reason="a sanitizer's frames are larger")
def test_deep_templates_compile_on_a_small_stack():
    # Each statement nests few brackets: CPython's parser, which spends about 2 KiB of stack on
    # each, compiles them where one expression hundreds of brackets deep would overflow the stack.
    codes = [tp.compile_template(tp.parse_template(deep_template(shape, 511))) for shape in DEEP_SHAPES]
    child = subprocess.run([sys.executable, "-c", SMALL_STACK_COMPILE], input="\0".join(codes), capture_output=True,
                           text=True, timeout=600)
    assert child.returncode == 0, child.stderr[-2000:]
    assert child.stdout.split() == [str(len(codes))]


@pytest.mark.parametrize("shape", DEEP_SHAPES)
def test_shallow_templates_are_one_expression(shape):
    generated = compiled(tp.parse_template(deep_template(shape, 5)))
    assert generated.count("\n") == 3 and "_n1" not in generated


def test_statements_make_the_calls_in_the_order_of_one_expression():
    # The calls written before the deep part are made first, and the one after it last.
    depth = 30
    source = "{{ first }}" + deep_template("n-if", depth) + "{{ last }}"
    generated = compiled(tp.parse_template(source))
    assert "_n1 = " in generated
    calls = []
    scope = {name: (lambda name: lambda *args: calls.append((name, args[1])) or name)(name)
             for name in ["ExprNode", "IfNode", "ExprHtmlAttr"]}
    scope["source"] = source
    exec(generated, scope)
    scope["generate_template"]()
    assert [name for name, _ in calls] == ["ExprNode"] + ["ExprHtmlAttr"] * depth + ["IfNode"] * depth + ["ExprNode"]
    conditions = [span[0] for name, span in calls if name == "ExprHtmlAttr"]
    assert conditions == sorted(conditions)
    assert calls[0][1] == (0, 11) and calls[-1][1] == (len(source) - 10, len(source))


# ---- Any tree: the generated source compiles, or the compiler refuses with its own error.

AWKWARD_TEXTS = ["", "x", '"', '""""', "\\", "\\\"", "\r", "\n", "\0", "\r\n", "\u3000", "\uff02", "a b", "{{x}}",
                 "<>x</>", " <></> ", "é", "\U0001f600", "\u2028", ")", "source", "n-", "#n-key"]
TAG_NAMES = ["div", "br", "IMG", "n-if", "n-elif", "n-else", "n-for", "n-empty", "n-raw", "n-fill", "n-slot",
             "n-element", "n-Component", "n-card", "n-", "n", "", '"']
KINDS = [Kind.Static, Kind.Expression, Kind.Template, Kind.Meta]
ATTRIBUTE_KEYS = ["id", "is", "IS", "n-is", "n-bind", "n-if", "n-elif", "n-else", "n-for", "n-empty", "#n-key",
                  "#n-ignore", "#n-x", "@n-on", "data-nev-x", "cond", '"', ""]


def random_tree(rng, depth):
    def text():
        return rng.choice(AWKWARD_TEXTS) + rng.choice(AWKWARD_TEXTS)

    def names():  # now and then one that cannot be written unescaped
        return [rng.choice(AWKWARD_TEXTS[:4]) if rng.random() < 0.03 else rng.choice(["a", "b", "ｘ", "é_1"])
                for _ in range(rng.randrange(3))]

    def attribute():
        value = rng.choice([None, text()])
        pattern = None
        if rng.random() < 0.1:
            fields = [tp.FillDataField(tok(rng.choice(["a", text()])), tok(rng.choice(["b", text()])))]
            pattern = tp.FillDataPattern(tok("p"), rng.choice([None, tok(text())]), fields, rng.choice([None, tok("r")]))
        written = tok(f'"{value}"') if value is not None and rng.random() < 0.9 else None
        return tp.HtmlAttr(tok(rng.choice(ATTRIBUTE_KEYS)), tok(rng.choice(ATTRIBUTE_KEYS)), written,
                           tok(value) if value is not None else None, None, rng.choice(KINDS), [],
                           [tok(n) for n in names()], pattern)

    def element(level):
        roll = rng.random()
        if roll < 0.3 or level >= depth:
            return text_element() if rng.random() < 0.6 else expr(text(), names())
        attrs = [attribute() for _ in range(rng.randrange(3))]
        if rng.random() < 0.5:
            attrs = [attr for attr in attrs if attr.kind != Kind.Meta]
        body = None if rng.random() < 0.3 else [element(level + 1) for _ in range(rng.randrange(4))]
        name = rng.choice(TAG_NAMES) if rng.random() < 0.5 else rng.choice(["div", "n-card", "n-if", "n-for"])
        return node(name, attrs, body, names(), names(), rng.random() < 0.2)

    def text_element():
        return tp.TemplateElement.Text(tp.Text(tok(text())))

    return template(*[element(0) for _ in range(rng.randrange(1, 5))])


@pytest.mark.parametrize("seed", range(300))
def test_any_tree_compiles_to_valid_python_or_is_refused(seed):
    tree = random_tree(random.Random(seed), depth=3)
    try:
        generated = tp.compile_template(tree)
    except (ValueError, SyntaxError) as error:
        assert str(error).startswith("Compile error: ")
        return
    compile(generated, "<generated>", "exec")
