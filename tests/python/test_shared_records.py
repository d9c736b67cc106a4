"""Objects read from a parsed template share its records: reads are cheap at any size, yet every
read behaves as an independent copy (records are never changed once made)."""
import gc

from nelvo_core._native import template_parser as tp

DEEP = "<div n-if='a'>" * 40 + "<p title='t'>{{ x }}{# c #}</p>" * 50 + "</div>" * 40


def innermost_body(template):
    """The body of the innermost div: the fifty paragraphs."""
    body = template
    while body.elements[0]._0.name == "div":
        body = body.elements[0]._0.body
    return body


def test_lists_read_from_a_shared_subtree_are_new_lists():
    template = tp.parse_template(DEEP)
    node = template.elements[0]._0
    for getter in ("used_variables", "comments", "introduced_variables"):
        first, second = getattr(node, getter), getattr(node, getter)
        assert first is not second and first == second
        first.clear()
        assert getattr(node, getter) == second
    elements = node.body.elements
    elements.pop()
    elements.append(None)
    assert node.body.elements[-1] is not None and len(node.body.elements) == 1
    attrs = node.start_tag.attrs
    attrs[0] = None
    assert node.start_tag.attrs[0].key.content == "n-if"


def test_two_reads_give_distinct_equal_objects():
    template = tp.parse_template(DEEP)
    node = template.elements[0]._0
    assert node.body is not node.body and node.body == node.body
    assert node.start_tag is not node.start_tag and node.start_tag == node.start_tag
    paragraph = innermost_body(template).elements[0]._0
    assert paragraph.start_tag.attrs[0] is not paragraph.start_tag.attrs[0]
    assert paragraph.start_tag.attrs[0] == paragraph.start_tag.attrs[0]


def test_a_part_outlives_the_template_it_was_read_from():
    body = innermost_body(tp.parse_template(DEEP))
    expected = repr(innermost_body(tp.parse_template(DEEP)))
    gc.collect()
    assert repr(body) == expected
    assert [e._0.name for e in body.elements] == ["p"] * 50
    assert body.elements[0]._0.body.elements[0]._0.used_variables[0].content == "x"


def test_nodes_outlive_the_parse_that_made_them():
    # A parse keeps its nodes in memory of its own: a node kept alone, or placed in a template
    # built by hand, keeps that memory once every template of the parse is gone.
    node = tp.parse_template(DEEP).elements[0]._0
    paragraph = innermost_body(tp.parse_template(DEEP)).elements[7]._0
    built = tp.Template([tp.TemplateElement.Node(paragraph)], [], [], [])
    expected = repr(innermost_body(tp.parse_template(DEEP)).elements[7]._0)
    del paragraph
    gc.collect()
    assert node.start_tag.attrs[0].inner_value.content == "a"
    assert innermost_body(node.body).elements[0]._0.body.elements[0]._0.used_variables[0].content == "x"
    assert repr(built.elements[0]._0) == expected
    assert built.elements[0]._0.start_tag.attrs[0].key.content == "title"


def test_parts_equal_the_same_parts_built_by_hand():
    template = tp.parse_template(DEEP)
    node = template.elements[0]._0
    rebuilt = tp.Node.WithBody(node.start_tag, node.end_tag, node.body, node.used_variables,
                               node.introduced_variables, node.comments, node.contains_fills)
    assert tp.TemplateElement.Node(rebuilt)._0.body == node.body
    assert repr(rebuilt) == repr(node)
    assert tp.Template(template.elements, template.comments, template.used_variables, template.slots) == template


def test_a_visitor_over_a_wide_deep_tree_reads_each_node_once():
    source = "<div>" * 500 + "<p>x</p>" * 2000 + "</div>" * 500

    def count(elements):
        total = 0
        pending = [elements]
        while pending:
            for element in pending.pop():
                total += 1
                if isinstance(element._0, tp.Node.WithBody):
                    pending.append(element._0.body.elements)
        return total

    assert count(tp.parse_template(source).elements) == 500 + 2000 * 2
