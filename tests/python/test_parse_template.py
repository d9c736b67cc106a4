"""template_parser.parse_template: element shapes, tag matching, attributes, nested templates,
loop and fill bindings, variable scopes, languages, arguments and exceptions."""
import pytest

from nelvo_core._native import template_parser as tp

parse = tp.parse_template
Kind = tp.HtmlAttrKind


def failure(source, exception=SyntaxError, **kwargs):
    with pytest.raises(exception) as info:
        parse(source, **kwargs)
    return info.value


def span(error):
    d = error.diagnostic
    return (d.start_index, d.end_index, d.start_line, d.start_column, d.end_line, d.end_column)


def where(token):
    return (token.content, token.start_index, token.end_index, token.line_col)


def names(tokens):
    return [token.content for token in tokens]


def first_node(template):
    return template.elements[0]._0


def attribute(source, index=0):
    return first_node(parse(source)).start_tag.attrs[index]


# ---- Element shapes


def test_empty_text_gives_an_empty_template():
    template = parse("")
    assert (template.elements, template.comments, template.used_variables, template.slots) == ([], [], [], [])


@pytest.mark.parametrize("source, kinds", [
    ("plain text", ["Text"]),
    ("<!DOCTYPE html>", ["Text"]),
    ("<?xml version='1.0'?>", ["Text"]),
    ("<!-- note -->", ["Text"]),
    ("a {{ b }} c", ["Text", "Expr", "Text"]),
    ("<p>x</p>\n<br>", ["Node", "Text", "Node"]),
    ("<img/>", ["Node"]),
    ("<n-raw>{{ x }}</n-raw>", ["Node"]),
    ("<script>a</script>", ["Node"]),
])
def test_element_kinds(source, kinds):
    assert [type(element).__name__.removeprefix("TemplateElement_") for element in parse(source).elements] == kinds


def test_text_is_kept_exactly_as_written():
    source = "  a < b &amp; }} #} -->\n\t"
    assert [e._0.token.content for e in parse(source).elements] == [source]


def test_html_comment_is_a_text_and_a_comment():
    template = parse("<!-- hi -->")
    assert template.elements[0]._0.token.content == "<!-- hi -->"
    (comment,) = template.comments
    assert comment.token.content == "<!-- hi -->"
    assert where(comment.value) == (" hi ", 4, 8, (1, 5))


def test_interpolation_token_and_value():
    expr = parse("x\n  {{  user.name  }}").elements[1]._0
    assert where(expr.token) == ("{{  user.name  }}", 4, 21, (2, 3))
    # The value runs from the expression to the closing braces, trailing blanks included.
    assert where(expr.value) == ("user.name  ", 8, 19, (2, 7))
    assert [where(v) for v in expr.used_variables] == [("user", 8, 12, (2, 7))]


def test_walrus_target_is_not_a_used_variable():
    assert names(parse("{{ (total := price * 2) }}").used_variables) == ["price"]


def test_expression_comments_are_in_source_positions():
    template = parse("<p>\n{{ x # note\n}}</p>")
    (comment,) = template.comments
    assert where(comment.token) == ("# note", 9, 15, (2, 6))
    assert where(comment.value) == (" note", 10, 15, (2, 7))


@pytest.mark.parametrize("expression, comments", [
    # A quote inside a replacement field does not end the f-string around it.
    ("f'{'#'}' + x", []),
    ("f'{'#'}' # real", ["# real"]),
    ('t"{d["#"]}"', []),
    ("f'{'a'}' + f'{'#'}'", []),
    # A comment inside a field of a triple-quoted f-string is a comment.
    ("f'''{x # inside\n}'''", ["# inside"]),
    ("'#' + \"#\" + '''#''' # end", ["# end"]),
])
def test_expression_comments_follow_python_tokens(expression, comments):
    template = parse("{{ " + expression + " }}")
    assert [c.token.content.rstrip() for c in template.comments] == comments


# Python ends a line at a lone CR as well, but template positions count LF only, so a name
# after a lone CR stays on the template's line.
@pytest.mark.parametrize("source, used, comments", [
    ("{{ a +\r b }}", [("a", 3, 4, (1, 4)), ("b", 8, 9, (1, 9))], []),
    ("<p n-x='a +\r\n b'></p>", [("a", 8, 9, (1, 9)), ("b", 14, 15, (2, 2))], []),
    ("x\n{{ a # c\r + b }}", [("a", 5, 6, (2, 4)), ("b", 14, 15, (2, 13))], [("# c", 7, 10, (2, 6))]),
    ("<p n-x='a +\r b'></p>", [("a", 8, 9, (1, 9)), ("b", 13, 14, (1, 14))], []),
])
def test_expression_positions_after_a_lone_carriage_return(source, used, comments):
    template = parse(source)
    assert [where(v) for v in template.used_variables] == used
    assert [where(c.token) for c in template.comments] == comments


def line_col_of(source, start_index):
    before = source.encode()[:start_index].decode()
    return (before.count("\n") + 1, len(before) - (before.rfind("\n") + 1) + 1)


# Names of a loop clause are read target first, then iterables and conditions, so their
# offsets are not in one ascending run.
@pytest.mark.parametrize("source", [
    '<n-for each="\u00e9 in xs\n  for b in \u00e9.ys if\r b and\n \u00e9"></n-for>',
    '<li n-for="(a,\r b) in\n  pairs"></li>',
    "{{ [\n  a,\r b, f(c # c\n), \u00e9\n] }}",
])
def test_every_name_is_placed_by_line_feeds(source):
    template = parse(source)
    node = template.elements[0][0] if hasattr(template.elements[0][0], "start_tag") else None
    tokens = list(template.used_variables) + [c.token for c in template.comments]
    if node is not None:
        tokens += list(node.introduced_variables)
    assert tokens
    for token in tokens:
        assert token.line_col == line_col_of(source, token.start_index), where(token)


def test_template_comments_all_go_to_the_top_level_list_in_text_order():
    template = parse("{# a #}<div>{# b #}<p>x</p></div>{# c #}")
    assert [c.value.content for c in template.comments] == [" a ", " b ", " c "]
    assert first_node(template).body.comments == []
    comment = template.comments[1]
    assert where(comment.token) == ("{# b #}", 12, 19, (1, 13))
    assert where(comment.value) == (" b ", 14, 17, (1, 15))


def test_empty_template_comment():
    (comment,) = parse("ab{##}").comments
    assert where(comment.value) == ("", 4, 4, (1, 5))


def test_comments_between_attributes_belong_to_the_start_tag():
    node = first_node(parse('<div {# a #} id="x"\n {# b #}></div>'))
    assert [c.value.content for c in node.start_tag.comments] == [" a ", " b "]
    assert node.start_tag.attrs[0].comments == []
    assert [c.value.content for c in node.comments] == [" a ", " b "]


def test_node_comments_gather_body_end_tag_attributes_and_start_tag():
    node = first_node(parse('<div {# s #} n-a="x # attr">{{ y # body }}</div {# e #}>'))
    assert [c.value.content for c in node.comments] == [" body ", " e ", " attr", " s "]


@pytest.mark.parametrize("source, comments", [
    ('<br {# s #} n-a="x # attr">', [" s ", " attr"]),
    ('<br {# s #} n-a="x # attr"/>', [" s ", " attr"]),
    ('<div><img n-src="x # attr"></div>', [" attr"]),
    ("<n-raw {# s #}>{# body #}</n-raw>", [" s "]),
    ('<div><n-raw {# s #}></n-raw><br n-a="x # attr"></div>', [" s ", " attr"]),
])
def test_comments_on_void_and_raw_tags_reach_the_template(source, comments):
    template = parse(source)
    assert [c.value.content for c in template.comments] == comments
    assert [c.value.content for c in first_node(template).comments] == comments


def test_raw_block_body_is_one_verbatim_text():
    node = first_node(parse("<n-raw>{{ x }}<b>{# c #}</n-raw>"))
    assert node.start_tag.name.content == "n-raw" and node.end_tag.name.content == "n-raw"
    (text,) = node.body.elements
    assert where(text._0.token) == ("{{ x }}<b>{# c #}", 7, 24, (1, 8))
    assert node.used_variables == [] and node.comments == []


def test_empty_raw_block_has_one_empty_text():
    (text,) = first_node(parse("<n-raw></n-raw>")).body.elements
    assert where(text._0.token) == ("", 7, 7, (1, 8))


def test_raw_text_element_body():
    template = parse("<SCRIPT type=x>a {{ b }}{# c #}</script>")
    node = first_node(template)
    assert (node.start_tag.name.content, node.end_tag.name.content) == ("SCRIPT", "script")
    assert [type(e._0).__name__ for e in node.body.elements] == ["Text", "Expr"]
    assert [c.value.content for c in node.body.comments] == [" c "]
    assert names(template.used_variables) == ["b"]
    assert [c.value.content for c in template.comments] == [" c "]


def test_names_match_ignoring_ascii_case_and_keep_both_spellings():
    node = first_node(parse("<DIV>x</div>"))
    assert (node.start_tag.name.content, node.end_tag.name.content) == ("DIV", "div")


@pytest.mark.parametrize("source", ["<br>", "<BR>", "<Img src=a>", "<wbr/>"])
def test_void_start_tags_close_at_once(source):
    node = first_node(parse(source))
    assert type(node).__name__ == "Node_SelfClosing"
    assert node.start_tag.is_self_closing == source.endswith("/>")


def test_self_closing_tag_gathers_comments_and_uses():
    node = first_node(parse('<n-x {# a #} n-v="y # c" />'))
    assert [c.value.content for c in node.comments] == [" a ", " c"]
    assert names(node.used_variables) == ["y"]


def test_nested_structure_and_used_variables():
    template = parse("<ul><li>{{ a }}</li><li n-title='b'>{{ c }}</li></ul>")
    ul = first_node(template)
    assert names(ul.used_variables) == ["a", "c", "b"]
    assert names(ul.body.elements[1]._0.used_variables) == ["c", "b"]
    assert names(template.used_variables) == ["a", "c", "b"]


# ---- Tag matching and shape errors, with positions (start, end, start line/column, end line/column)


@pytest.mark.parametrize("source, message, position", [
    ("</div>", "Unexpected closing tag '</div>': no matching opening tag", (0, 6, 1, 1, 1, 7)),
    ("<br></br>", "Unexpected closing tag '</br>': no matching opening tag", (4, 9, 1, 5, 1, 10)),
    ("<div><span></div>", "Mismatched tags: expected closing tag '</span>', found '</div>'", (11, 17, 1, 12, 1, 18)),
    ("<div>\n<p>\n</div>", "Mismatched tags: expected closing tag '</p>', found '</div>'", (10, 16, 3, 1, 3, 7)),
    ("<div><p>", "Unclosed tag <p>: expected </p> before end of template", (5, 8, 1, 6, 1, 9)),
    ("<é>\n<div>", "Unclosed tag <div>: expected </div> before end of template", (5, 10, 2, 1, 2, 6)),
    ("<n-raw/>", "Tag name 'n-raw' is reserved and cannot be used as a regular HTML tag. Use the special syntax "
     "instead.", (1, 6, 1, 2, 1, 7)),
    ("<p>x</n-raw a>", "Tag name 'n-raw' is reserved", (6, 11, 1, 7, 1, 12)),
    ("<p>x</p a='1'>", "html_end_tag must not contain any attributes", (8, 13, 1, 9, 1, 14)),
    ("<div {# a #} n-x='(' >", "Failed to parse expression: ", (18, 19, 1, 19, 1, 20)),
])
def test_tag_matching_errors(source, message, position):
    error = failure(source)
    assert message in str(error)
    assert span(error) == position
    assert error.diagnostic.code == "nelvo.parse.syntax"
    assert error.args == (error.diagnostic.message,)


def test_outer_open_tags_are_never_searched():
    error = failure("<div><b></div></b>")
    assert "expected closing tag '</b>', found '</div>'" in str(error)


def test_capital_n_raw_is_left_to_the_case_rule():
    assert "Nelvo component tag prefixes are lowercase. Write '<n-RAW>' instead of '<N-RAW>'." in str(
        failure("<N-RAW/>"))


def test_grammar_failure_is_a_positioned_syntax_error():
    error = failure("ab\n<!")
    assert "Failed to parse template: expected " in str(error)
    assert span(error)[:4] == (4, 4, 2, 2)


def test_interpolation_error_is_placed_at_the_expression():
    error = failure("<p>\n  {{ a + }}</p>")
    assert "Failed to parse expression: " in str(error)
    assert span(error)[:4] == (9, 13, 2, 6)


@pytest.mark.parametrize("source, position", [
    ("{{ a)(b }}", (3, 8)),
    ("{{ )( }}", (3, 6)),
    ("{{ a) or (b }}", (3, 12)),
    ('<p n-if="a)(b">x</p>', (9, 13)),
    ('<n-for each="x in xs) + (y">{{ x }}</n-for>', (13, 26)),
])
def test_an_expression_cannot_close_the_parenthesis_it_is_read_in(source, position):
    error = failure(source)
    assert "Parse error: unmatched ')' at byte range " in str(error)
    assert span(error)[:2] == position


# ---- Attributes: kinds, value forms, analysis


@pytest.mark.parametrize("source, kind, value, inner, quote", [
    ("<p title=hi>", Kind.Static, ("hi", 9, 11, (1, 10)), ("hi", 9, 11, (1, 10)), None),
    ('<p title="hi">', Kind.Static, ('"hi"', 9, 13, (1, 10)), ("hi", 10, 12, (1, 11)), '"'),
    ("<p title = 'h\ni'>", Kind.Static, ("'h\ni'", 11, 16, (1, 12)), ("h\ni", 12, 15, (1, 13)), "'"),
    ("<p disabled>", Kind.Static, None, None, None),
    ('<p N-title="x">', Kind.Static, ('"x"', 11, 14, (1, 12)), ("x", 12, 13, (1, 13)), '"'),
    ('<p n-title="x">', Kind.Expression, ('"x"', 11, 14, (1, 12)), ("x", 12, 13, (1, 13)), '"'),
    ('<p n-if="a"></p><p n-else>', Kind.Expression, None, None, None),
    ("<p #n-ignore>", Kind.Meta, None, None, None),
    ('<n-card $n-props="{ a: 1 }">', Kind.Static, ('"{ a: 1 }"', 17, 27, (1, 18)), ("{ a: 1 }", 18, 26, (1, 19)),
     '"'),
])
def test_attribute_kinds_and_values(source, kind, value, inner, quote):
    closing = "</n-card>" if source.startswith("<n-card") else "</p>"
    attr = parse(source + closing).elements[-1]._0.start_tag.attrs[-1]
    assert attr.kind == kind
    assert (where(attr.value) if attr.value else None) == value
    assert (where(attr.inner_value) if attr.inner_value else None) == inner
    assert attr.quote_char == quote
    assert attr.fill_data_pattern is None


def test_attribute_token_and_key():
    attr = attribute("<p\n  data-x = 'v'></p>")
    assert where(attr.token) == ("data-x = 'v'", 5, 17, (2, 3))
    assert where(attr.key) == ("data-x", 5, 11, (2, 3))


def test_expression_attribute_reads_in_source_positions():
    attr = attribute('<p\n n-title="a +\n  b.c(d=e)">x</p>')
    assert attr.kind == Kind.Expression
    assert [where(v) for v in attr.used_variables] == [("a", 13, 14, (2, 11)), ("b", 19, 20, (3, 3)),
                                                         ("e", 25, 26, (3, 9))]


def test_meta_key_is_analysed():
    attr = attribute('<li #n-key="item.id"></li>')
    assert attr.kind == Kind.Meta
    assert names(attr.used_variables) == ["item"]


@pytest.mark.parametrize("source, message", [
    ('<p n-else="x"></p>', "'n-else' takes no value. Write it as a bare control-flow marker."),
    ("<p n-empty=''></p>", "'n-empty' takes no value. Write it as a bare control-flow marker."),
    ("<p #n-key></p>", "'#n-key' must have an expression value whose result is the node's key, e.g. "
     "#n-key=\"item.id\"."),
    ("<p #n-key='  '></p>", "'#n-key' must have an expression value"),
    ("<p #n-ignore='x'></p>", "'#n-ignore' takes no value. Write the bare marker ('#n-ignore') to opt the element "
     "subtree or component range out of morphing."),
    ("<p #n-foo></p>", "Unknown '#n-*' attribute '#n-foo'. The '#n-*' channel is reserved for framework metadata "
     "about the node, and has exactly two members: '#n-key' and '#n-ignore'."),
    ('<p n-if="<>x</>"></p>', "'n-if' condition must be an expression; template values are not allowed."),
    ("<p n-elif='<b/>'></p>", "'n-elif' condition must be an expression; template values are not allowed."),
    ('<p n-for="<>x</>"></p>', "'n-for' must contain a for-loop clause expression; template values are not "
     "allowed."),
    ('<p n-icon="<b>bold"></p>', "Failed to parse expression: "),
])
def test_attribute_errors(source, message):
    assert message in str(failure(source))


def test_attribute_error_positions():
    assert span(failure("<p\n  #n-foo='1'></p>"))[:4] == (5, 11, 2, 3)  # at the name
    assert span(failure("<p\n  n-else='1'></p>"))[:4] == (5, 15, 2, 3)  # at the whole attribute
    assert span(failure("<p n-a='a b'></p>"))[:4] == (8, 11, 1, 9)  # at the inner value


@pytest.mark.parametrize("value", ["<>Hi {{ name }}</>", "  <>Hi {{ name }}</>  ", "<b>Hi {{ name }}</b>",
                                   "<i>x</i><svg/>", "<b>{{ name }}</b> <br>", "<n-raw>x</n-raw>"])
def test_template_values(value):
    attr = attribute(f'<p n-label="{value}"></p>')
    assert attr.kind == Kind.Template
    assert names(attr.used_variables) == (["name"] if "name" in value else [])


@pytest.mark.parametrize("value, valid", [("x < y", True), ("a<b/c", True), ("<b>bold", False), ("<>x</", False),
                                          ("<3", False), ("a<b/>", False), ("<b>{{ x }}", False)])
def test_values_that_are_not_templates_are_expressions(value, valid):
    source = f'<p n-label="{value}"></p>'
    if valid:
        assert attribute(source).kind == Kind.Expression
    else:
        assert "Failed to parse expression: " in str(failure(source))


def test_nested_template_positions_are_in_the_outer_source():
    source = '<div>\n  <p n-label="<>Hi\n {{ name }} {# c #}</>"></p></div>'
    template = parse(source)
    attr = first_node(template).body.elements[1]._0.start_tag.attrs[0]
    (name,) = attr.used_variables
    assert where(name) == ("name", source.index("name"), source.index("name") + 4, (3, 5))
    (comment,) = attr.comments
    assert comment.token.start_index == source.index("{# c")
    assert names(template.used_variables) == ["name"]
    assert [c.value.content for c in template.comments] == [" c "]


def test_nested_template_on_the_value_line_shifts_columns():
    source = '<p a="1" n-x="<>{{ y }}</>"></p>'
    (name,) = attribute(source, 1).used_variables
    assert where(name) == ("y", 19, 20, (1, 20))


@pytest.mark.parametrize("source, message, position", [
    ('<p\n n-x="<><b></>"></p>', "Unclosed tag <b>: expected </b> before end of template", (11, 14, 2, 9, 2, 12)),
    ("<p n-x='<><i>\n</b></>'></p>", "Mismatched tags: expected closing tag '</i>', found '</b>'",
     (14, 18, 2, 1, 2, 5)),
    ('<p n-x="<>a{{ + }}</>"></p>', "Failed to parse expression: ", (14, 16, 1, 15, 1, 17)),
    ("<p n-x='<>{{ x </>'></p>", "Failed to parse template: ", (15, 15, 1, 16, 1, 16)),
])
def test_nested_template_errors_point_into_the_outer_source(source, message, position):
    error = failure(source)
    assert message in str(error)
    assert span(error) == position


def test_slots_of_nested_templates_reach_the_template():
    template = parse('<div n-x="<><n-slot name=\'a\'></n-slot></>"><n-slot></n-slot></div>')
    # The node's own slot, then those of its attribute values, then those of its body.
    assert [(s.token.content, s.required) for s in template.slots] == [("a", False), ("default", False)]


@pytest.mark.parametrize("source, slots", [
    ("<n-slot></n-slot>", [("default", 0, 8, False)]),
    ("<n-slot/>", [("default", 0, 9, False)]),
    ('<n-slot name="a" required></n-slot>', [("a", 14, 15, True)]),
    ('<n-slot n-name="x"/>', []),
    ('<n-slot name="a" n-bind="b"/>', []),
    ('<n-slot n-bind="b" name="a"/>', [("a", 25, 26, None)]),
    ('<n-slot name="a" n-required="r"/>', [("a", 14, 15, None)]),
])
def test_static_named_slots(source, slots):
    assert [(s.token.content, s.token.start_index, s.token.end_index, s.required) for s in parse(source).slots] == slots


# ---- Loop and fill bindings


def test_loop_tag_introduces_its_targets():
    node = first_node(parse('<n-for each="item in items">{{ item }}</n-for>'))
    assert [where(v) for v in node.introduced_variables] == [("item", 13, 17, (1, 14))]
    each = node.start_tag.attrs[0]
    assert each.kind == Kind.Expression
    assert [where(v) for v in each.used_variables] == [("items", 21, 26, (1, 22))]
    assert names(node.used_variables) == ["items"]
    assert names(node.body.used_variables) == ["item"]


@pytest.mark.parametrize("clause, targets, uses", [
    ("x in items", ["x"], ["items"]),
    ("k, v in d.items()", ["k", "v"], ["d"]),
    ("x in xs if x", ["x"], ["xs"]),
    ("x in range(3) for y in range(2) if x > y", ["x", "y"], ["range", "range"]),
    ("x in ys for y in x", ["x", "y"], ["ys"]),
    ("(a, *b) in pairs", ["a", "b"], ["pairs"]),
])
def test_loop_clauses(clause, targets, uses):
    node = first_node(parse(f'<n-for each="{clause}"></n-for>'))
    assert names(node.introduced_variables) == targets
    assert names(node.start_tag.attrs[0].used_variables) == uses


def test_loop_attribute_on_an_element():
    node = first_node(parse('<li n-for="x in xs" class="c" n-title="x" n-if="y">{{ x }}</li>'))
    assert names(node.introduced_variables) == ["x"]
    # The loop variable is hidden from the element's other attributes...
    assert names(node.used_variables) == ["xs", "y"]
    # ...but not from its control-flow attributes, which stand outside the loop.
    error = failure('<li n-for="x in xs" n-if="x">{{ x }}</li>')
    assert "Cannot define variable 'x' in tag '<li>' - variable name is already taken." in str(error)


def test_loop_attribute_is_first_analysed_as_an_expression():
    attr = attribute('<li n-for="x in xs # c">x</li>')
    assert names(attr.used_variables) == ["xs"]
    assert [c.value.content for c in attr.comments] == [" c"]
    assert "Failed to parse expression: " in str(failure('<li n-for="x in xs if x">x</li>'))


def test_empty_loop_attribute_is_refused_after_introducing_nothing():
    assert "'n-for' attribute must have a non-empty value." in str(failure('<li n-for="  ">x</li>'))


@pytest.mark.parametrize("source, message, position", [
    ("<n-for></n-for>", "Tag '<n-for>' must have an 'each' attribute.", (0, 7, 1, 1, 1, 8)),
    ("<n-for each></n-for>", "Tag '<n-for>' attribute 'each' must have a value.", (7, 11, 1, 8, 1, 12)),
    ('<n-for each="a, a in pairs"></n-for>', "Cannot define variable 'a' more than once in a '<n-for>' clause. "
     "Use a distinct name for each loop target.", (16, 17, 1, 17, 1, 18)),
    ('<n-for each="x, ｘ in pairs"></n-for>', "Cannot define variable 'ｘ' more than once in a '<n-for>' clause.",
     (16, 19, 1, 17, 1, 18)),
    ('<n-for each="x.y in z"></n-for>', "Failed to parse 'each' attribute: Invalid expression type in loop "
     "variable: expected variable name, tuple, or starred expression, but found: Discriminant(25)",
     (13, 21, 1, 14, 1, 22)),
    ('<n-for each="[a, b] in z"></n-for>', "but found: Discriminant(29)", None),
    ('<n-for each="() in z"></n-for>', "Failed to parse 'each' attribute: Tag '<n-for>' 'each' attribute: each "
     "'for ... in ...' clause must have at least one loop variable.", None),
    ('<n-for each="x in"></n-for>', "Failed to parse 'each' attribute: Parse error: ", (13, 17, 1, 14, 1, 18)),
    ('<n-if n-bind="attrs" cond="x"></n-if>', "'n-bind' is not supported directly on '<n-if>'. Put the spread on "
     "an element or component inside it, or write control flow on the spread host (for example, '<div "
     "n-if=\"...\" n-bind=\"...\">').", (6, 20, 1, 7, 1, 21)),
    ('<n-raw n-bind="a"></n-raw>', "'n-bind' is not supported directly on '<n-raw>'.", None),
])
def test_loop_and_spread_errors(source, message, position):
    error = failure(source)
    assert message in str(error)
    if position:
        assert span(error) == position


def test_condition_attribute_of_if_tags():
    cond = attribute('<n-if cond="user.ok # why">x</n-if>')
    assert cond.kind == Kind.Expression
    assert names(cond.used_variables) == ["user"]
    assert [c.value.content for c in cond.comments] == [" why"]
    assert attribute('<n-if cond="">x</n-if>').kind == Kind.Static
    elif_tag = parse('<n-if cond="a">x</n-if><n-elif cond="b">x</n-elif>').elements[1]._0
    assert elif_tag.start_tag.attrs[0].kind == Kind.Expression
    assert attribute('<div cond="b">x</div>').kind == Kind.Static


def fill(source):
    return first_node(parse(f"<n-card>{source}</n-card>")).body.elements[0]._0


def test_fill_destructuring():
    node = fill('<n-fill name="row" data="{ id, label as text, **rest }"></n-fill>')
    assert names(node.introduced_variables) == ["id", "text", "rest"]
    pattern = node.start_tag.attrs[1].fill_data_pattern
    assert where(pattern.token) == ("{ id, label as text, **rest }", 33, 62, (1, 34))
    assert pattern.whole is None
    assert [(f.source.content, f.target.content) for f in pattern.fields] == [("id", "id"), ("label", "text")]
    assert where(pattern.fields[1].target) == ("text", 48, 52, (1, 49))
    assert where(pattern.rest) == ("rest", 56, 60, (1, 57))


def test_fill_whole_binding_and_positions_on_later_lines():
    node = fill('<n-fill name="a" data="\n  row">{{ row }}</n-fill>')
    pattern = node.start_tag.attrs[1].fill_data_pattern
    assert where(pattern.whole) == ("row", 34, 37, (2, 3))
    assert pattern.fields == [] and pattern.rest is None
    assert names(node.used_variables) == []


@pytest.mark.parametrize("attributes, introduced", [
    ('data="d" fallback="fb"', ["d", "fb"]),
    ('fallback="fb" data="d"', ["fb", "d"]),
    ('data="d" n-bind="x"', []),
    ('n-bind="x" data="d"', ["d"]),
    ("data fallback", []),
])
def test_fill_introductions(attributes, introduced):
    assert names(fill(f'<n-fill name="s" {attributes}></n-fill>').introduced_variables) == introduced


# Identifier characters follow Unicode 17.0: letters added in Unicode 16 and 17 are names.
@pytest.mark.parametrize("data, introduced", [
    ("\U0001E5D0", ["\U0001E5D0"]),                        # OL ONAL LETTER O, Unicode 16
    ("{ a\U0001E5F1 as \U0001E6C0 }", ["\U0001E6C0"]),     # OL ONAL DIGIT ZERO; TAI YO LETTER LOW KO, 17
    ("x\U00011B60", ["x\U00011B60"]),                      # SHARADA VOWEL SIGN OE, Unicode 17
])
def test_fill_names_of_newer_unicode(data, introduced):
    assert names(fill(f'<n-fill name="a" data="{data}"></n-fill>').introduced_variables) == introduced


@pytest.mark.parametrize("data, message", [
    ("{ a, a }", "Cannot read slot-data field 'a' more than once in a <n-fill> data binding."),
    ("{ a, b as a }", "Cannot define variable 'a' more than once in a <n-fill> data binding."),
    ("{ a, **a }", "Cannot define variable 'a' more than once in a <n-fill> data binding."),
    ("{ **rest, a }", "The '**rest' binding must be the last item in a <n-fill> data binding."),
    ("{ None }", '<n-fill> data bindings require valid Python identifiers, got "None".'),
    ("None", '<n-fill> data bindings require valid Python identifiers, got "None".'),
    ("{ a as True }", '<n-fill> data bindings require valid Python identifiers, got "True".'),
    ("{ a", "Invalid <n-fill> data binding. Use a variable name or one-level destructuring such as "
     "'{ root_attrs, table_attrs as inner_table_attrs, **rest }'."),
    ("a.b", "Invalid <n-fill> data binding."),
    ("", "Invalid <n-fill> data binding."),
])
def test_fill_binding_errors(data, message):
    assert message in str(failure(f'<n-card><n-fill name="s" data="{data}"></n-fill></n-card>'))


def test_fill_binding_error_positions():
    source = '<n-card><n-fill name="s" data="{ a,\n b as a }"></n-fill></n-card>'
    assert span(failure(source))[:4] == (42, 43, 2, 7)
    source = '<n-card><n-fill name="s" data="{ a"></n-fill></n-card>'
    assert span(failure(source))[:4] == (31, 34, 1, 32)


def test_fill_bindings_are_analysed_as_python_under_every_language():
    node = first_node(parse('<n-card><n-fill name="s" data="d"></n-fill></n-card>', lang="js")).body.elements[0]._0
    assert names(node.introduced_variables) == ["d"]


# ---- Variable scopes


@pytest.mark.parametrize("source", [
    '<n-for each="item in items">{{ item }}</n-for>',
    '<n-for each="x in a"></n-for><n-for each="x in b"></n-for>',
    '<li n-title="<><n-for each=\'x in ys\'></n-for></>"></li>',
    '<n-for each="x in xs"><p n-for="y in x">{{ y }}</p></n-for>',
])
def test_accepted_definitions(source):
    parse(source)


@pytest.mark.parametrize("source, message, offset", [
    ('{{ item }}<n-for each="item in items">{{ item }}</n-for>',
     "Cannot define variable 'item' in tag '<n-for>' - variable name is already taken. Variable shadowing is not "
     "allowed, use a different name.", 23),
    ('<n-for each="x in xs"><n-for each="x in ys"></n-for></n-for>', "Cannot define variable 'x' in tag '<n-for>'", 35),
    ('<n-for each="ｘ in xs"><n-for each="x in ys"></n-for></n-for>', "Cannot define variable 'x' in tag '<n-for>'",
     37),
    ('<n-for each="id in ids"><n-card><n-fill name="row" data="id"></n-fill></n-card></n-for>',
     "Cannot define variable 'id' in tag '<n-fill>'", 57),
    ('<n-card><n-fill name="r" data="{ a }" fallback="a"></n-fill></n-card>',
     "Cannot define variable 'a' more than once in tag '<n-fill>'. Use a distinct name for each binding.", 48),
    ('<li n-for="x in xs" n-title="<><n-for each=\'x in ys\'></n-for></>"></li>',
     "Cannot define variable 'x' in nested template attribute - variable name is already taken.", 44),
    ('<n-for each="x in items"><p n-title="<><n-for each=\'x in ys\'>{{ x }}</n-for></>"></p></n-for>',
     "Cannot define variable 'x' in nested template attribute", 52),
    ('{{ x }}<p n-title="<><n-for each=\'x in ys\'></n-for></>"></p>', "Cannot define variable 'x' in nested "
     "template attribute", 34),
    ('<n-for each="y in ys"><p n-title="<><div><n-for each=\'y in z\'></n-for></div></>"></p></n-for>',
     "Cannot define variable 'y' in nested template attribute", 54),
])
def test_definition_errors(source, message, offset):
    error = failure(source)
    assert message in str(error)
    assert error.diagnostic.start_index == offset


def test_introduced_names_are_removed_in_their_normal_form():
    template = parse('<n-for each="x in xs">{{ ｘ }}{{ y }}</n-for>{{ ｘ2 }}')
    assert names(template.used_variables) == ["y", "xs", "ｘ2"]
    assert names(first_node(template).body.used_variables) == ["ｘ", "y"]


def test_repeated_reads_are_all_kept_in_text_order():
    assert [v.start_index for v in parse("{{ a }}<p n-x='a'>{{ a }}</p>").used_variables] == [3, 21, 15]


# ---- Languages and backends


PLAIN = '<div class="a"><n-slot name="x"></n-slot><!-- c -->text</div>'


@pytest.mark.parametrize("lang", [None, "python", "php", "js", "javascript", "go", "rust"])
def test_plain_markup_parses_the_same_under_every_language(lang):
    assert repr(parse(PLAIN, lang=lang)) == repr(parse(PLAIN))


@pytest.mark.parametrize("lang, expression, loop", [
    ("php", "PHP expression parsing is not yet implemented",
     "PHP foreach loop variable extraction is not yet implemented"),
    ("js", "JavaScript/TypeScript expression parsing is not yet implemented",
     "JavaScript for-loop variable extraction is not yet implemented"),
    ("javascript", "JavaScript/TypeScript expression parsing is not yet implemented",
     "JavaScript for-loop variable extraction is not yet implemented"),
    ("go", "Go expression parsing is not yet implemented. Expressions use Expr or CEL-Go syntax, not raw Go code.",
     "Go for-loop variable extraction is not yet implemented. Expressions use Expr or CEL-Go syntax, not raw Go "
     "code."),
    ("rust", "Rust expression parsing is not yet implemented. Expressions use CEL-Rust, fasteval, or evalexpr "
     "syntax, not raw Rust code.", "Rust for-loop variable extraction is not yet implemented. Expressions use "
     "CEL-Rust, fasteval, or evalexpr syntax, not raw Rust code."),
])
def test_refusing_backends(lang, expression, loop):
    error = failure("<p>\n{{ x }}</p>", lang=lang)
    assert str(error).endswith(f"Failed to parse expression: {expression}")
    assert span(error)[:4] == (7, 9, 2, 4)
    assert str(failure('<p n-x="y"></p>', lang=lang)).endswith(f"Failed to parse expression: {expression}")
    error = failure('<n-for each="x in y"></n-for>', lang=lang)
    assert str(error).endswith(f"Failed to parse 'each' attribute: {loop}")


# ---- Arguments and exceptions


def test_arguments_by_position_and_keyword():
    assert repr(parse(PLAIN, "python", None)) == repr(parse(input=PLAIN, user_rules={}, lang=None))


@pytest.mark.parametrize("call, exception, message", [
    (lambda: parse(), TypeError, "parse_template() missing 1 required positional argument: 'input'"),
    (lambda: parse(1), TypeError, "argument 'input': 'int' object cannot be cast as 'str'"),
    (lambda: parse("x", lang=1), TypeError, "argument 'lang': 'int' object cannot be cast as 'str'"),
    (lambda: parse("x", user_rules=[]), TypeError, "argument 'user_rules': 'list' object cannot be cast as 'dict'"),
    (lambda: parse("x", user_rules={"a": 1}), TypeError,
     "argument 'user_rules': 'int' object cannot be cast as 'TagRules'"),
    (lambda: parse("x", user_rules={1: tp.TagRules()}), TypeError,
     "argument 'user_rules': 'int' object cannot be cast as 'str'"),
    (lambda: parse("x", lang="perl", user_rules={"a": 1}), TypeError, "argument 'user_rules'"),
    (lambda: parse("x", lang="Python"), ValueError,
     "Unknown language: 'Python'. Supported: python, js, php, go, rust"),
    (lambda: parse("x", "python", None, 4), TypeError, "parse_template() takes from 1 to 3 positional arguments"),
])
def test_argument_errors(call, exception, message):
    with pytest.raises(exception) as info:
        call()
    assert str(info.value).startswith(message)
    assert not hasattr(info.value, "diagnostic")


def test_lone_surrogate_raises_the_encoding_error():
    with pytest.raises(UnicodeEncodeError):
        parse("\ud800")


def test_syntax_error_carries_its_diagnostic():
    error = failure("<p>\n</div>")
    assert isinstance(error.diagnostic, tp.ParseDiagnostic)
    assert error.args[0] == error.diagnostic.message
    assert error.diagnostic.message.startswith("Parse error: ")
    assert (error.filename, error.lineno, error.offset) == (None, None, None)


def test_a_point_error_has_an_empty_range():
    d = failure("{{ a").diagnostic
    assert d.start_index == d.end_index and (d.start_line, d.start_column) == (d.end_line, d.end_column)


def test_user_rules_map_is_left_unchanged():
    rules = {"my-tag": tp.TagRules(allowed_attrs=[["id"]])}
    parse("<my-tag id='a'></my-tag>", user_rules=rules)
    parse("<my-tag id='a'></my-tag>", user_rules=rules)
    assert list(rules) == ["my-tag"] and rules["my-tag"].allowed_attrs == [["id"]]


# ---- Hostile input: an error or a tree, never a crash


@pytest.mark.parametrize("source", [
    "<div>" * 100_000,
    "<div>" * 100_000 + "</div>" * 100_000,
    "<n-if cond='x'>" * 100_000,
])
def test_deep_nesting_is_refused(source):
    error = failure(source)
    assert "Tags are nested too deeply: more than 512 are open at " in str(error)


def test_nesting_up_to_the_limit_is_accepted():
    depth = 512
    template = parse("<div>{{ x }}" * depth + "</div>" * depth)
    assert len(template.used_variables) == depth


@pytest.mark.parametrize("source", [
    "{{" + "{" * 100_000,
    "{{ " + "(" * 100_000 + " }}",
    "<p n-x='" + "[" * 50_000 + "'></p>",
    "<br>" * 100_000,
    "x" * 1_000_000 + "{{ y }}",
    '<p n-x="<>' + "<b>" * 600 + '</>"></p>',
])
def test_hostile_inputs_end_in_a_result_or_an_error(source):
    try:
        parse(source)
    except (SyntaxError, ValueError):
        pass


REALISTIC = """<!DOCTYPE html>
<html lang="en">
<head><title>{{ page.title }}</title><style>p { color: red }</style></head>
<body class="{{ theme }}">
  {# navigation #}
  <nav n-if="user">
    <ul><li n-for="link in links" n-class="link.cls"><a href="{{ link.href }}">{{ link.label }}</a></li></ul>
  </nav>
  <n-card title="x" #n-key="card.id"><n-fill name="header" data="{ a, b as c }">{{ a }}{{ c }}</n-fill></n-card>
  <n-raw>{{ raw }}</n-raw>
  <script>let a = {{ data | tojson }};</script>
  <textarea n-label="<>Hi {{ name }}</>">{{ body }}</textarea>
</body>
</html>
"""


def test_every_truncation_of_a_realistic_template_is_handled():
    parse(REALISTIC)
    for end in range(len(REALISTIC)):
        try:
            parse(REALISTIC[:end])
        except (SyntaxError, ValueError):
            pass
