"""The syntax-tree classes of template_parser: constructors, getters, equality, reprs, variants."""
import collections.abc

import pytest

from nelvo_core._native import template_parser as tp

Token, Comment, Text, Expr = tp.Token, tp.Comment, tp.Text, tp.Expr
HtmlAttr, HtmlAttrKind, FillDataPattern, FillDataField = tp.HtmlAttr, tp.HtmlAttrKind, tp.FillDataPattern, tp.FillDataField
HtmlStartTag, HtmlEndTag, Node, TemplateElement = tp.HtmlStartTag, tp.HtmlEndTag, tp.Node, tp.TemplateElement
StaticNamedSlot, Template = tp.StaticNamedSlot, tp.Template


def tok(content="x", start=0, line=1, column=1):
    return Token(content, start, start + len(content.encode()), (line, column))


def debug(token):
    """The debug form of a token with plain content, as reprs other than Token's show it."""
    line, column = token.line_col
    return (f'Token {{ content: "{token.content}", start_index: {token.start_index}, '
            f'end_index: {token.end_index}, line_col: ({line}, {column}) }}')


def attr(key="id", value="a", quote='"', kind=HtmlAttrKind.Static, pattern=None):
    text = f"{key}={quote}{value}{quote}"
    return HtmlAttr(tok(text, 5), tok(key, 5), tok(f"{quote}{value}{quote}", 8), tok(value, 9), quote, kind, [], [],
                    pattern)


def start_tag(name="div", attrs=(), self_closing=False):
    return HtmlStartTag(tok(f"<{name}>"), tok(name, 1, column=2), list(attrs), self_closing, [])


def end_tag(name="div"):
    return HtmlEndTag(tok(f"</{name}>", 20), tok(name, 22), [])


def with_body(name="div", elements=()):
    return Node.WithBody(start_tag(name), end_tag(name), Template(list(elements), None, [], None), [], [], [], False)


def text_element(content="hi"):
    return TemplateElement.Text(Text(tok(content)))


def sample_template():
    """<div id="a">hi{{ user }}<img/></div>, slot and comment lists included."""
    comment = Comment(tok("{# c #}", 30), tok(" c ", 32))
    expression = Expr(tok("{{ user }}", 12), tok(" user ", 14), [tok("user", 15)], [comment])
    image = Node.SelfClosing(start_tag("img", self_closing=True), [], [], [], False)
    pattern = FillDataPattern(tok("{ a as b, **rest }"), None, [FillDataField(tok("a"), tok("b"))], tok("rest"))
    div = Node.WithBody(start_tag("div", [attr(), attr("data", "x", "'", HtmlAttrKind.Template, pattern)]),
                        end_tag(), Template([text_element(), TemplateElement.Expr(expression),
                                             TemplateElement.Node(image)], [comment], [tok("user", 15)], None),
                        [tok("user", 15)], [tok("b")], [comment], True)
    return Template([TemplateElement.Node(div)], [comment], [tok("user", 15)], [StaticNamedSlot(tok("default"), None)])


@pytest.mark.parametrize("start, end, line, column", [
    (0, 0, 1, 1),
    (2**32 - 2, 2**32 - 1, 2**32, 2**32 + 1),
    (2**64 - 1, 0, 0, 2**64 - 1),
])
def test_token_numbers_read_back_whole(start, end, line, column):
    token = Token("x\u00e9", start, end, (line, column))
    assert (token.content, token.start_index, token.end_index, token.line_col) == ("x\u00e9", start, end,
                                                                                      (line, column))
    assert Comment(token, token).value == token
    assert token != Token("x\u00e9", start, end, (line, column ^ 1))


def test_tokens_of_a_parse_outlive_the_tree_and_source():
    source = "<p n-if=\"user.name\">{{ user.name }}</p>"
    token = tp.parse_template(source).elements[0][0].start_tag.attrs[0].used_variables[0]
    del source
    assert (token.content, token.start_index, token.end_index, token.line_col) == ("user", 9, 13, (1, 10))


# Constructors: the binder's texts, then each conversion's error.
T = tok()
K = HtmlAttrKind.Static


@pytest.mark.parametrize("make, error, message", [
    (lambda: Token(), TypeError,
     "Token.__new__() missing 4 required positional arguments: 'content', 'start_index', 'end_index', and "
     "'line_col'"),
    (lambda: Comment(T), TypeError, "Comment.__new__() missing 1 required positional argument: 'value'"),
    (lambda: Text(T, T), TypeError, "Text.__new__() takes 1 positional arguments but 2 were given"),
    (lambda: Text(token=T, other=1), TypeError, "Text.__new__() got an unexpected keyword argument 'other'"),
    (lambda: Text(T, token=T), TypeError, "Text.__new__() got multiple values for argument 'token'"),
    (lambda: HtmlAttr(T, T, None, None, None, K, [], [], None, 1), TypeError,
     "HtmlAttr.__new__() takes from 8 to 9 positional arguments but 10 were given"),
    (lambda: Token(1, 0, 0, (1, 1)), TypeError, "argument 'content': 'int' object cannot be cast as 'str'"),
    (lambda: Token("x", -1, 0, (1, 1)), OverflowError, "can't convert negative int to unsigned"),
    (lambda: Token("x", 2**64, 0, (1, 1)), OverflowError, "int too big to convert"),
    (lambda: Token("x", 0, "1", (1, 1)), TypeError,
     "argument 'end_index': 'str' object cannot be interpreted as an integer"),
    (lambda: Token("x", 0, 0, [1, 1]), TypeError, "argument 'line_col': 'list' object cannot be cast as 'tuple'"),
    (lambda: Token("x", 0, 0, (1, 1, 1)), TypeError,
     "argument 'line_col': expected tuple of length 2, but got tuple of length 3"),
    (lambda: Token("x", 0, 0, (1, -1)), OverflowError, "can't convert negative int to unsigned"),
    (lambda: Comment(T, "x"), TypeError, "argument 'value': 'str' object cannot be cast as 'Token'"),
    (lambda: Expr(T, T, "x", []), TypeError, "argument 'used_variables': Can't extract `str` to a list"),
    (lambda: Expr(T, T, {1}, []), TypeError, "argument 'used_variables': 'set' object cannot be cast as 'Sequence'"),
    (lambda: Expr(T, T, (t for t in [T]), []), TypeError,
     "argument 'used_variables': 'generator' object cannot be cast as 'Sequence'"),
    (lambda: Expr(T, T, [T, 1], []), TypeError, "argument 'used_variables': 'int' object cannot be cast as 'Token'"),
    (lambda: Expr(T, T, [], [T]), TypeError, "argument 'comments': 'Token' object cannot be cast as 'Comment'"),
    (lambda: HtmlAttr(T, T, None, None, "", K, [], []), ValueError, "expected a string of length 1"),
    (lambda: HtmlAttr(T, T, None, None, "ab", K, [], []), ValueError, "expected a string of length 1"),
    (lambda: HtmlAttr(T, T, None, None, 1, K, [], []), TypeError,
     "argument 'quote_char': 'int' object cannot be cast as 'str'"),
    (lambda: HtmlAttr(T, T, None, None, None, 0, [], []), TypeError,
     "argument 'kind': 'int' object cannot be cast as 'HtmlAttrKind'"),
    (lambda: HtmlAttr(T, T, None, None, None, "Static", [], []), TypeError,
     "argument 'kind': 'str' object cannot be cast as 'HtmlAttrKind'"),
    (lambda: HtmlAttr(T, T, None, None, None, K, "x", []), TypeError,
     "argument 'comments': Can't extract `str` to a list"),
    (lambda: HtmlAttr(T, T, None, None, None, K, [], [], fill_data_pattern=T), TypeError,
     "argument 'fill_data_pattern': 'Token' object cannot be cast as 'FillDataPattern'"),
    (lambda: FillDataPattern(T, None, [T], None), TypeError,
     "argument 'fields': 'Token' object cannot be cast as 'FillDataField'"),
    (lambda: HtmlStartTag(T, T, "x", False, []), TypeError, "argument 'attrs': Can't extract `str` to a list"),
    (lambda: HtmlStartTag(T, T, ["x"], False, []), TypeError,
     "argument 'attrs': 'str' object cannot be cast as 'HtmlAttr'"),
    (lambda: HtmlStartTag(T, T, [], 1, []), TypeError, "argument 'is_self_closing': 'int' object cannot be cast as 'bool'"),
    (lambda: Node.WithBody(start_tag(), end_tag(), start_tag(), [], [], [], False), TypeError,
     "argument 'body': 'HtmlStartTag' object cannot be cast as 'Template'"),
    (lambda: Node.SelfClosing(start_tag(), [], [], [], 1), TypeError,
     "argument 'contains_fills': 'int' object cannot be cast as 'bool'"),
    (lambda: Node.SelfClosing(start_tag(), "ab", [], [], False), TypeError,
     "argument 'used_variables': Can't extract `str` to a list"),
    (lambda: TemplateElement.Expr(Text(T)), TypeError, "argument '_0': 'Text' object cannot be cast as 'Expr'"),
    (lambda: TemplateElement.Node(Text(T)), TypeError, "argument '_0': 'Text' object cannot be cast as 'Node'"),
    (lambda: TemplateElement.Text(), TypeError,
     "TemplateElement_Text.__new__() missing 1 required positional argument: '_0'"),
    (lambda: Template([with_body()], None, [], None), TypeError,
     "argument 'elements': 'Node_WithBody' object cannot be cast as 'TemplateElement'"),
    (lambda: Template(None, None, [], None), TypeError,
     "argument 'elements': 'NoneType' object cannot be cast as 'Sequence'"),
    (lambda: Template([], None, None, None), TypeError,
     "argument 'used_variables': 'NoneType' object cannot be cast as 'Sequence'"),
    (lambda: Template([], None, [], "x"), TypeError, "argument 'slots': Can't extract `str` to a list"),
    (lambda: StaticNamedSlot(T, 1), TypeError, "argument 'required': 'int' object cannot be cast as 'bool'"),
    (lambda: StaticNamedSlot("x", None), TypeError, "argument 'token': 'str' object cannot be cast as 'Token'"),
])
def test_constructor_errors(make, error, message):
    with pytest.raises(error) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("make", [
    lambda: Token("\ud800", 0, 1, (1, 1)),
    lambda: HtmlAttr(T, T, None, None, "\ud800", K, [], []),
])
def test_texts_that_cannot_be_utf8_raise_the_encoding_error(make):
    with pytest.raises(UnicodeEncodeError):
        make()


@pytest.mark.parametrize("cls", [Node, TemplateElement, HtmlAttrKind])
def test_classes_without_constructor(cls):
    with pytest.raises(TypeError):
        cls()


def test_nothing_is_validated_across_fields():
    token = Token("abc", 9, 2, (0, 0))
    assert (token.content, token.start_index, token.end_index, token.line_col) == ("abc", 9, 2, (0, 0))
    assert Token("x", True, False, (True, 2)).start_index == 1
    node = Node.WithBody(start_tag("div"), end_tag("span"), Template([], None, [], None), [], [], [], False)
    assert node.end_tag.name.content == "span"
    attribute = HtmlAttr(T, T, None, None, "é", HtmlAttrKind.Meta, [], [])
    assert attribute.quote_char == "é"


class Pair(collections.abc.Sequence):
    def __init__(self, *items):
        self.items = items

    def __len__(self):
        raise TypeError("as for list(), a __len__ failing with TypeError only gives no capacity hint")

    def __getitem__(self, index):
        return self.items[index]


@pytest.mark.parametrize("sequence", [(T, tok("y")), [T, tok("y")], Pair(T, tok("y"))])
def test_any_sequence_is_read_as_a_list(sequence):
    expression = Expr(T, T, sequence, ())
    assert expression.used_variables == [T, tok("y")]
    assert expression.comments == []


def test_getters_return_new_objects_every_time():
    template = sample_template()
    assert template.elements is not template.elements
    assert template.used_variables == template.used_variables
    tag = template.elements[0]._0.start_tag
    assert tag.attrs is not tag.attrs and tag.attrs == tag.attrs
    attributes = tag.attrs
    attributes.append(attr("extra"))
    assert len(tag.attrs) == 2
    assert tag.attrs[0].kind == HtmlAttrKind.Static and tag.attrs[0].kind is not HtmlAttrKind.Static
    node = template.elements[0]._0
    assert node.body is not node.body and node.body == node.body
    assert node.contains_fills is True
    # Wrapper objects of elements have no equality of their own.
    assert template.elements != template.elements


def test_hand_built_tree_round_trips_through_the_getters():
    def rebuild_token(t):
        return Token(t.content, t.start_index, t.end_index, t.line_col)

    def rebuild_tokens(tokens):
        return [rebuild_token(t) for t in tokens]

    def rebuild_comments(comments):
        return [Comment(rebuild_token(c.token), rebuild_token(c.value)) for c in comments]

    def rebuild_attr(a):
        pattern = a.fill_data_pattern
        if pattern is not None:
            pattern = FillDataPattern(
                rebuild_token(pattern.token), pattern.whole and rebuild_token(pattern.whole),
                [FillDataField(rebuild_token(f.source), rebuild_token(f.target)) for f in pattern.fields],
                pattern.rest and rebuild_token(pattern.rest))
        return HtmlAttr(rebuild_token(a.token), rebuild_token(a.key), a.value and rebuild_token(a.value),
                        a.inner_value and rebuild_token(a.inner_value), a.quote_char, a.kind,
                        rebuild_comments(a.comments), rebuild_tokens(a.used_variables), pattern)

    def rebuild_start(s):
        return HtmlStartTag(rebuild_token(s.token), rebuild_token(s.name), [rebuild_attr(a) for a in s.attrs],
                            s.is_self_closing, rebuild_comments(s.comments))

    def rebuild_element(element):
        match element:
            case TemplateElement.Text(Text(token=token)):
                return TemplateElement.Text(Text(rebuild_token(token)))
            case TemplateElement.Expr(e):
                return TemplateElement.Expr(Expr(rebuild_token(e.token), rebuild_token(e.value),
                                                 rebuild_tokens(e.used_variables), rebuild_comments(e.comments)))
            case TemplateElement.Node(Node.WithBody(start, end, body, used, introduced, comments, fills)):
                end = HtmlEndTag(rebuild_token(end.token), rebuild_token(end.name), rebuild_comments(end.comments))
                return TemplateElement.Node(Node.WithBody(rebuild_start(start), end, rebuild(body),
                                                          rebuild_tokens(used), rebuild_tokens(introduced),
                                                          rebuild_comments(comments), fills))
            case TemplateElement.Node(Node.SelfClosing(start, used, introduced, comments, fills)):
                return TemplateElement.Node(Node.SelfClosing(rebuild_start(start), rebuild_tokens(used),
                                                             rebuild_tokens(introduced), rebuild_comments(comments),
                                                             fills))
        raise AssertionError(element)

    def rebuild(template):
        return Template([rebuild_element(e) for e in template.elements], rebuild_comments(template.comments),
                        rebuild_tokens(template.used_variables),
                        [StaticNamedSlot(rebuild_token(s.token), s.required) for s in template.slots])

    original = sample_template()
    copy = rebuild(original)
    assert copy == original
    assert repr(copy) == repr(original)


# Equality: structural for the record classes, by identity for the Node and TemplateElement families.
@pytest.mark.parametrize("a, b, equal", [
    (tok("x", 0, column=1), tok("x", 0, column=1), True),
    (tok("x", 0, column=1), tok("x", 0, column=2), False),
    (tok("x", 0), tok("x", 1), False),
    (Comment(tok("{#a#}"), tok("a", 2)), Comment(tok("{#a#}"), tok("a", 2)), True),
    (Comment(tok("{#a#}"), tok("a", 2)), Comment(tok("{#a#}", 1), tok("a", 3)), False),
    (attr(), attr(), True),
    (attr(quote='"'), attr(quote="'"), False),
    (HtmlAttr(T, T, None, None, None, K, [], []), HtmlAttr(T, T, None, None, None, K, [], [], None), True),
    (start_tag(attrs=[attr("a"), attr("b")]), start_tag(attrs=[attr("b"), attr("a")]), False),
    (HtmlStartTag(T, T, [], False, []), HtmlEndTag(T, T, []), False),
    (StaticNamedSlot(T, None), StaticNamedSlot(T, False), False),
    (StaticNamedSlot(T, True), StaticNamedSlot(T, True), True),
    (HtmlAttrKind.Static, HtmlAttrKind.Static, True),
    (HtmlAttrKind.Static, HtmlAttrKind.Meta, False),
    (HtmlAttrKind.Static, 0, False),
    (Template([], None, [], None), Template([], [], [], []), True),
    (Template([text_element("a"), text_element("b")], None, [], None),
     Template([text_element("b"), text_element("a")], None, [], None), False),
    (Template([], [Comment(T, T)], [], None), Template([], None, [], None), False),
    (sample_template(), sample_template(), True),
    (Template([TemplateElement.Node(with_body())], None, [], None),
     Template([TemplateElement.Node(Node.SelfClosing(start_tag(), [], [], [], False))], None, [], None), False),
    (T, "x", False),
    (T, None, False),
])
def test_equality(a, b, equal):
    assert (a == b) is equal
    assert (a != b) is not equal
    assert (b == a) is equal


@pytest.mark.parametrize("value", [T, Comment(T, T), attr(), HtmlAttrKind.Meta, start_tag(), end_tag(),
                                   StaticNamedSlot(T, None), Template([], None, [], None),
                                   FillDataField(T, T)])
def test_record_objects_are_unhashable_and_unordered(value):
    with pytest.raises(TypeError):
        hash(value)
    with pytest.raises(TypeError):
        value < value
    with pytest.raises(AttributeError):
        value.anything = 1


def test_nodes_and_elements_compare_by_identity():
    first = Node.SelfClosing(start_tag("img"), [], [], [], False)
    second = Node.SelfClosing(start_tag("img"), [], [], [], False)
    assert first == first and first != second and repr(first) == repr(second)
    assert hash(first) == hash(first)
    assert Template([TemplateElement.Node(first)], None, [], None) == Template([TemplateElement.Node(second)], None,
                                                                               [], None)
    expression = Expr(T, T, [], [])
    element = TemplateElement.Expr(expression)
    assert element._0 == expression and element._0 is not expression
    assert element != TemplateElement.Expr(expression)
    assert {element: 1}[element] == 1


def test_variant_classes():
    node = with_body()
    assert Node.WithBody is type(node) and isinstance(node, Node)
    assert isinstance(Node.SelfClosing(start_tag(), [], [], [], False), Node)
    assert (Node.WithBody.__name__, Node.SelfClosing.__name__) == ("Node_WithBody", "Node_SelfClosing")
    assert Node.WithBody.__match_args__ == ("start_tag", "end_tag", "body", "used_variables", "introduced_variables",
                                            "comments", "contains_fills")
    assert Node.SelfClosing.__match_args__ == ("start_tag", "used_variables", "introduced_variables", "comments",
                                               "contains_fills")
    assert not hasattr(Node, "__match_args__")
    assert not hasattr(tp, "Node_WithBody") and not hasattr(tp, "TemplateElement_Expr")
    for name in ("Node", "Expr", "Text"):
        variant = getattr(TemplateElement, name)
        assert variant.__name__ == f"TemplateElement_{name}"
        assert variant.__match_args__ == ("_0",)
        assert issubclass(variant, TemplateElement)
    assert type(TemplateElement.Expr(Expr(T, T, [], []))) is TemplateElement.Expr
    assert node.name == "div" == node.start_tag.name.content
    with pytest.raises(TypeError):
        Node.WithBody.end_tag.__get__(Node.SelfClosing(start_tag(), [], [], [], False))


def test_element_variants_behave_as_one_item_sequences():
    expression = Expr(T, T, [], [])
    element = TemplateElement.Expr(expression)
    assert len(element) == 1
    assert element[0] == expression
    assert list(element) == [expression]
    (payload,) = element
    assert payload == expression
    with pytest.raises(IndexError, match="^tuple index out of range$"):
        element[1]
    with pytest.raises(OverflowError):
        element[-1]
    with pytest.raises(TypeError, match="^argument 'idx': "):
        element["0"]
    assert isinstance(TemplateElement.Node(with_body())[0], Node.WithBody)


def test_pattern_matching_on_variants():
    def describe(element):
        match element:
            case TemplateElement.Node(Node.WithBody(start, end, body)):
                return f"node {start.name.content} with {len(body.elements)} elements"
            case TemplateElement.Node(Node.SelfClosing(start_tag=start)):
                return f"self-closing {start.name.content}"
            case TemplateElement.Expr(expression):
                return f"expression {expression.value.content}"
            case TemplateElement.Text(Text(token=token)):
                return f"text {token.content}"

    node = with_body("p", [text_element(), text_element()])
    assert describe(TemplateElement.Node(node)) == "node p with 2 elements"
    assert describe(TemplateElement.Node(Node.SelfClosing(start_tag("br"), [], [], [], False))) == "self-closing br"
    assert describe(TemplateElement.Expr(Expr(T, tok(" a "), [], []))) == "expression  a "
    assert describe(text_element("hey")) == "text hey"


def test_html_attr_kind_members():
    assert HtmlAttrKind.Static is HtmlAttrKind.Static
    assert [int(getattr(HtmlAttrKind, name)) for name in ("Static", "Expression", "Template", "Meta")] == [0, 1, 2, 3]
    assert repr(HtmlAttrKind.Meta) == "HtmlAttrKind::Meta" == str(HtmlAttrKind.Meta)
    with pytest.raises(TypeError):
        HtmlAttrKind.Template + 1
    with pytest.raises(TypeError):
        [0, 1, 2][HtmlAttrKind.Template]


# Reprs: the debug form of each field, with escapes; Token's own repr shows its content unchanged.
@pytest.mark.parametrize("value, text", [
    (Token("", 0, 0, (1, 1)), "Token(content='', start_index=0, end_index=0, line_col=(1, 1))"),
    (Token("it's\\\n", 3, 9, (2, 4)), "Token(content='it's\\\n', start_index=3, end_index=9, line_col=(2, 4))"),
    (Text(Token("it's", 0, 4, (1, 1))),
     "Text(token=Token { content: \"it's\", start_index: 0, end_index: 4, line_col: (1, 1) })"),
    (Text(Token("\"\\\n\t'e\u0301\u03b6\x00\u200b ", 0, 16, (1, 1))),
     "Text(token=Token { content: \"\\\"\\\\\\n\\t'e\\u{301}\u03b6\\0\\u{200b} \", start_index: 0, end_index: 16, "
     "line_col: (1, 1) })"),
    (Comment(tok("{#a#}"), tok("a", 2)), f"Comment(token={debug(tok('{#a#}'))}, value={debug(tok('a', 2))})"),
    (Expr(tok("{{a}}"), tok("a", 2), [tok("a", 2)], []),
     f"Expr(token={debug(tok('{{a}}'))}, value={debug(tok('a', 2))}, used_variables=[{debug(tok('a', 2))}], "
     "comments=[])"),
    (HtmlAttr(T, T, None, None, None, HtmlAttrKind.Meta, [], []),
     f"HtmlAttr(token={debug(T)}, key={debug(T)}, value=None, inner_value=None, quote_char=None, kind=Meta, "
     "comments=[], used_variables=[], fill_data_pattern=None)"),
    (FillDataPattern(T, T, [FillDataField(T, T)], None),
     f"FillDataPattern(token={debug(T)}, whole=Some({debug(T)}), fields=[FillDataField {{ source: {debug(T)}, "
     f"target: {debug(T)} }}], rest=None)"),
    (HtmlEndTag(T, T, [Comment(T, T)]),
     f"HtmlEndTag(token={debug(T)}, name={debug(T)}, comments=[Comment {{ token: {debug(T)}, value: {debug(T)} }}])"),
    (HtmlStartTag(T, T, [], True, []),
     f"HtmlStartTag(token={debug(T)}, name={debug(T)}, attrs=[], is_self_closing=true, comments=[])"),
    (StaticNamedSlot(T, None), f"StaticNamedSlot(token={debug(T)}, required=None)"),
    (StaticNamedSlot(T, True), f"StaticNamedSlot(token={debug(T)}, required=Some(true))"),
    (StaticNamedSlot(T, False), f"StaticNamedSlot(token={debug(T)}, required=Some(false))"),
    (Template([], None, [], None), "Template(elements=[], used_variables=[], slots=[])"),
    (TemplateElement.Text(Text(T)), f"TemplateElement::Text(Text {{ token: {debug(T)} }})"),
    (Node.SelfClosing(HtmlStartTag(T, T, [], True, []), [], [T], [], True),
     f"Node::SelfClosing(start_tag=HtmlStartTag {{ token: {debug(T)}, name: {debug(T)}, attrs: [], "
     f"is_self_closing: true, comments: [] }}, used_variables=[], introduced_variables=[{debug(T)}], comments=[])"),
    (Node.WithBody(HtmlStartTag(T, T, [], False, []), HtmlEndTag(T, T, []), Template([], None, [], None), [], [],
                   [], True),
     f"Node::WithBody(start_tag=HtmlStartTag {{ token: {debug(T)}, name: {debug(T)}, attrs: [], "
     f"is_self_closing: false, comments: [] }}, end_tag=HtmlEndTag {{ token: {debug(T)}, name: {debug(T)}, "
     "comments: [] }, body=Template { elements: [], comments: [], used_variables: [], slots: [] }, "
     "used_variables=[], introduced_variables=[], comments=[])"),
])
def test_reprs(value, text):
    assert repr(value) == text
    assert str(value) == text


@pytest.mark.parametrize("quote, shown", [('"', "Some('\"')"), ("'", "Some('\\'')"), ("\\", "Some('\\\\')"),
                                          ("\n", "Some('\\n')")])
def test_quote_char_repr(quote, shown):
    attribute = HtmlAttr(T, T, None, None, quote, K, [], [])
    assert attribute.quote_char == quote
    assert f"quote_char={shown}, kind=Static" in repr(attribute)
    assert f"quote_char: {shown}, kind: Static" in repr(start_tag(attrs=[attribute]))


def test_template_repr_leaves_out_comments():
    with_comment = Template([text_element()], [Comment(T, T)], [], None)
    without = Template([text_element()], None, [], None)
    assert repr(with_comment) == repr(without)
    assert with_comment != without
    assert repr(TemplateElement.Node(with_body("p", [text_element("x")]))).startswith(
        "TemplateElement::Node(WithBody { start_tag: HtmlStartTag {")


def test_nested_trees():
    depth = 400
    template = Template([text_element("leaf")], None, [], None)
    for _ in range(depth):
        template = Template([TemplateElement.Node(with_body("div", template.elements))], None, [], None)
    text = repr(template)
    assert text.count("Node(WithBody {") == depth
    assert text.endswith("] }" + ", used_variables: [], introduced_variables: [], comments: [], "
                         "contains_fills: false })" + "], used_variables=[], slots=[])")
    copy = Template(template.elements, template.comments, template.used_variables, template.slots)
    assert copy == template
    inner = copy
    for _ in range(depth):
        inner = inner.elements[0]._0.body
    assert inner.elements[0]._0 == Text(tok("leaf"))
