"""Generated code run end to end: small stand-ins of the runtime node classes receive the calls
of generate_template(), and a renderer turns the nodes into HTML for a context."""
import pytest

from nelvo_core._native import template_parser as tp


class RuntimeNode:
    def __init__(self, *args):
        self.args = args


RUNTIME_CLASSES = ["ExprNode", "ElementAttrsNode", "ElementKeyNode", "StaticHtmlAttr", "ExprHtmlAttr",
                   "TemplateHtmlAttr", "FillDataBinding", "IfNode", "ForNode", "ComponentNode", "FillNode", "SlotNode"]


def generate(template_source):
    """The node list of the compiled template, built by the stand-in classes."""
    generated = tp.compile_template(tp.parse_template(template_source))
    scope = {name: type(name, (RuntimeNode,), {}) for name in RUNTIME_CLASSES}
    scope["source"] = template_source
    exec(compile(generated, "<generated>", "exec"), scope)
    return scope["generate_template"]()


def evaluate(expression, context):
    return eval(expression, {"__builtins__": {}}, context)


def render_attribute(attribute, context):
    _source, _range, key, value, _used = attribute.args
    kind = type(attribute).__name__
    if kind == "StaticHtmlAttr":
        return f" {key}" if value is True else f' {key}="{value}"'
    return f' {key.removeprefix("n-")}="{evaluate(value, context)}"'


def render(nodes, context):
    out = []
    for node in nodes:
        if isinstance(node, str):
            out.append(node)
            continue
        kind, args = type(node).__name__, node.args
        if kind == "ExprNode":
            out.append(str(evaluate(args[2], context)))
        elif kind == "ElementAttrsNode":
            out.extend(render_attribute(attribute, context) for attribute in args[2])
        elif kind == "ElementKeyNode":
            out.append(f' data-key="{evaluate(args[0].args[3], context)}"')
        elif kind == "IfNode":
            for _range, attributes, body, _introduced in args[1]:
                if not attributes or evaluate(attributes[0].args[3], context):
                    out.append(render(body, context))
                    break
        elif kind == "ForNode":
            (_range, (each,), body, names), *empty = args[1]
            targets = ", ".join(names)
            rows = evaluate(f"[({targets},) for {each.args[3]}]", context)
            out.extend(render(body, context | dict(zip(names, row))) for row in rows)
            if not rows and empty:
                out.append(render(empty[0][2], context))
        elif kind == "ComponentNode":
            name = args[5]
            out.append(f"<{name}-component>{render(args[3], context)}</{name}-component>")
        elif kind in ("FillNode", "SlotNode"):
            out.append(render(args[3], context))
        else:
            raise AssertionError(f"unexpected node {kind}")
    return "".join(out)


PAGE = """<ul class="list">
  <li n-for="item in items" #n-key="item['id']" n-class="item['kind']">{{ item['name'] }}</li>
  <li n-empty>nothing</li>
</ul>
<p n-if="count > 1">many</p>
<p n-elif="count == 1">one</p>
<p n-else>none</p>
<n-card><n-fill name="body">{{ count }} {{ 'items' }}</n-fill></n-card>"""


@pytest.mark.parametrize("items, count, html", [
    ([{"id": 1, "name": "a", "kind": "x"}, {"id": 2, "name": "b", "kind": "y"}], 1,
     '<ul class="list">\n  <li class="x" data-key="1">a</li><li class="y" data-key="2">b</li>\n</ul>\n'
     "<p>one</p>\n<card-component>1 items</card-component>"),
    ([], 0, '<ul class="list">\n  <li>nothing</li>\n</ul>\n<p>none</p>\n<card-component>0 items</card-component>'),
    ([], 5, '<ul class="list">\n  <li>nothing</li>\n</ul>\n<p>many</p>\n<card-component>5 items</card-component>'),
])
def test_rendered_page(items, count, html):
    assert render(generate(PAGE), {"items": items, "count": count}) == html


def test_call_structure():
    nodes = generate('<p title="t">{{ a }}</p><n-if cond="b">x</n-if>')
    assert nodes[0] == '<p title="t">'
    expression = nodes[1]
    assert type(expression).__name__ == "ExprNode"
    assert expression.args == ('<p title="t">{{ a }}</p><n-if cond="b">x</n-if>', (13, 20), "a ", ("a",))
    assert nodes[2] == "</p>"
    branch_range, (condition,), body, introduced = nodes[3].args[1][0]
    assert (branch_range, body, introduced, nodes[3].args[2]) == ((24, 47), ["x"], (), ("b",))
    assert condition.args[1:] == ((30, 38), "cond", "b", ("b",))


EVERY_CHARACTER = "".join(chr(code) for code in range(0x110000) if not 0xD800 <= code < 0xE000) + '"'


def test_every_character_of_template_content_survives_into_the_values():
    """Texts, expressions, attribute values and component names hold template content as written:
    whatever it contains, CPython reads back exactly that text from the generated literal."""
    def tok(content):
        return tp.Token(content, 0, len(content.encode()), (1, 1))

    content = EVERY_CHARACTER
    attribute = tp.HtmlAttr(tok("n-x"), tok("n-x"), tok(content), tok(content), '"', tp.HtmlAttrKind.Expression, [], [],
                            None)
    component = tp.HtmlStartTag(tok("<n-c>"), tok("n-" + content), [attribute], True, [])
    tree = tp.Template([tp.TemplateElement.Text(tp.Text(tok(content))),
                        tp.TemplateElement.Expr(tp.Expr(tok("{{x}}"), tok(content), [], [])),
                        tp.TemplateElement.Node(tp.Node.SelfClosing(component, [], [], [], False))], None, [], None)
    scope = {name: type(name, (RuntimeNode,), {}) for name in RUNTIME_CLASSES}
    scope["source"] = ""
    exec(compile(tp.compile_template(tree), "<generated>", "exec"), scope)
    text, expression, node = scope["generate_template"]()
    lowered = "".join(c.lower() if "A" <= c <= "Z" else c for c in content)
    assert text == content
    assert expression.args[2] == content
    assert node.args[2][0].args[2:4] == ("n-x", content)
    assert node.args[5] == lowered
