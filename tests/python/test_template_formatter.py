"""format_template: layout tables, refusals, the Python surface, and properties over a corpus."""
import inspect
import os
import pathlib
import re
import subprocess
import sys
import textwrap

import pytest

from nelvo_core._native import template_formatter, template_parser
import sanitized_sweeps
from sanitized_sweeps import swept

format_template = template_formatter.format_template
TemplateFormatError = template_formatter.TemplateFormatError

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "bench"))
import parse_template as bench_page  # noqa: E402  (the benchmark's page doubles as a corpus)


def formatted(source):
    result = format_template(source)
    assert format_template(result) == result, "output is not a fixed point"
    return result


LAYOUT = [
    ("", ""),
    ("<section><h1>{{title}}</h1><ul><li>One</li><li>Two</li></ul></section>",
     "<section>\n  <h1>{{ title }}</h1>\n  <ul>\n    <li>One</li>\n    <li>Two</li>\n  </ul>\n</section>"),
    ("<div>\n{# fmt: off #}\n<p>keep   this</p><p>x</p>\n{# fmt: on #}\n<p>y</p></div>",
     "<div>\n  {# fmt: off #}\n<p>keep   this</p><p>x</p>\n{# fmt: on #}\n  <p>y</p>\n</div>"),
    ("<div></div><div></div>", "<div></div>\n<div></div>"),
    ("  <div></div>", "\n  <div></div>"),
    ("<p>text<b>x</b></p>", "<p>text<b>x</b></p>"),
    ("<div><span>a</span></div>", "<div><span>a</span></div>"),
    ("<div><p>a</p></div>", "<div>\n  <p>a</p>\n</div>"),
    ("<div>\n\n\n<p>a</p>\n\n   <p>b</p>   </div>", "<div>\n  <p>a</p>\n  <p>b</p>\n</div>"),
    ("<div>text\n\n<p>a</p></div>", "<div>text\n\n<p>a</p></div>"),
    ("<pre>  {{a}}  <b>x</b></pre>", "<pre>  {{a}}  <b>x</b></pre>"),
    ("<script>let a  =  1</script><style>a{}</style>", "<script>let a  =  1</script>\n<style>a{}</style>"),
    ("<div>{{\n a }}</div>", "<div>{{\n  a\n}}</div>"),
    ("<div>{{a+b}}</div>", "<div>{{ a + b }}</div>"),
    ("<div>{{ a # fmt: skip\n }}</div>", "<div>{{ a # fmt: skip\n }}</div>"),
    ('<div>{{ """a\nb""" }}</div>', '<div>{{ """a\nb""" }}</div>'),
    ("<div>{{ a # note\n + b }}</div>", "<div>{{\n  a  # note\n  + b\n}}</div>"),
    ("<div>{# fmt: skip #}<p>a</p><p>b</p></div>", "<div>\n  {# fmt: skip #}<p>a</p>\n  <p>b</p>\n</div>"),
    ("<n-if cond='a   and b'><p>x</p></n-if><n-else><p>y</p></n-else>",
     "<n-if cond='a and b'>\n  <p>x</p>\n</n-if>\n<n-else>\n  <p>y</p>\n</n-else>"),
]


@pytest.mark.parametrize("source, expected", LAYOUT)
def test_layout(source, expected):
    assert formatted(source) == expected


LONG = "call(" + ", ".join(c * 30 for c in "abc") + ")"


@pytest.mark.parametrize("source, expected", [
    (f"<div>{{{{ {LONG} }}}}</div>",
     "<div>{{\n  call(\n    " + ",\n    ".join(c * 30 for c in "abc") + ",\n  )\n}}</div>"),
    (f"<div>\n  <p>{{{{ {LONG} }}}}</p>\n</div>",
     "<div>\n  <p>{{\n    call(\n      " + ",\n      ".join(c * 30 for c in "abc") + ",\n    )\n  }}</p>\n</div>"),
])
def test_long_expression_becomes_a_block(source, expected):
    assert formatted(source) == expected


@pytest.mark.parametrize("source, newline", [
    ("<div>\r\n<p>a</p><p>b</p></div>", "\r\n"),
    ("<div>\r<p>a</p><p>b</p></div>", "\r"),
    ("<div><p>a</p><p>b</p></div>", "\n"),
    ("<div>\r\n<p>a</p>\n<p>b</p></div>", "\r\n"),
    ("<div>\n<p>a</p>\r\n<p>b</p></div>", "\n"),
])
def test_first_line_break_decides_the_newline(source, newline):
    result = formatted(source)
    assert result.count("  <p>b</p>" + newline + "</div>") == 1
    assert result.startswith("<div>" + ("\r\n" if source.startswith("<div>\r\n") else source[5]
                                        if source[5] in "\r\n" else newline))


@pytest.mark.parametrize("source, expected", [
    ("<div class='a'    id='b'/>", "<div class='a' id='b'/>"),
    ("<input class = 'a'    id='b'>", "<input class='a' id='b'>"),
    ("<div aaaaaaaaaaaaaaaaaaaa='1' bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb='2' cccccccccccccccccccccccccccccccccccc='3' d='4'>"
     "</div>",
     "<div\n  aaaaaaaaaaaaaaaaaaaa='1'\n  bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb='2'\n  cccccccccccccccccccccccccccccccccccc='3'\n"
     "  d='4'\n></div>"),
    ("<div><p {# c #}   class='a'>x</p></div>", "<div>\n  <p {# c #} class='a'>x</p>\n</div>"),
])
def test_start_tags(source, expected):
    assert formatted(source) == expected


@pytest.mark.parametrize("source, expected", [
    ("<n-for each='x   in   items'><p>{{ x }}</p></n-for>", "<n-for each='x in items'><p>{{ x }}</p></n-for>"),
    ("<div n-for='x   in   items'></div>", "<div n-for='x in items'></div>"),
    ("<div n-for='x in range(3)   for y in range(2) if x>y'></div>",
     "<div n-for='x in range(3) for y in range(2) if x > y'></div>"),
    ("<div n-for=\"x in ['a', 'b']\"></div>", "<div n-for=\"x in ['a', 'b']\"></div>"),
])
def test_loop_clauses(source, expected):
    assert formatted(source) == expected


def fill(data):
    return f"<n-card><n-fill name='x' data='{data}'></n-fill></n-card>"


@pytest.mark.parametrize("data, expected", [
    ("{a,b as c,**rest}", "{a, b as c, **rest}"),
    ("{ title as title }", "{title}"),
    ("  whole  ", "whole"),
])
def test_fill_patterns_on_one_line(data, expected):
    assert formatted(fill(data)) == fill(expected)


@pytest.mark.parametrize("source", [
    # The n-fill tag begins its line at column 82 and breaks there; its value counts from it.
    f"<div>\n<n-card>\n{' ' * 82}<n-fill name='x' data='{{a,b as c,**rest}}'></n-fill></n-card></div>",
    # It follows <n-card> on a line indented by 82: it breaks from that indentation, and so does its value.
    f"<div>\n{' ' * 82}<n-card><n-fill name='x' data='{{a,b as c,**rest}}'></n-fill></n-card></div>",
])
def test_fill_pattern_at_a_deep_column_takes_one_piece_a_line(source):
    result = formatted(source)
    continuation = " " * (82 + 2)
    assert f"data='{{\n{continuation}  a,\n{continuation}  b as c,\n{continuation}  **rest,\n{continuation}}}'" in result


@pytest.mark.parametrize("source, expected", [
    ("<div #n-key='a+b'></div>", "<div #n-key='a + b'></div>"),
    ("<div n-if='a   and b'><p>x</p></div>", "<div n-if='a and b'>\n  <p>x</p>\n</div>"),
    ("<div n-if=a+b></div>", "<div n-if=a+b></div>"),  # unquoted: a space would end the value
    ('<div n-if="f(\'a\')"></div>', '<div n-if="f(\'a\')"></div>'),
    ("<div n-if='a # fmt: skip\n'></div>", "<div\n  n-if='a # fmt: skip\n'\n></div>"),
])
def test_expression_attributes(source, expected):
    assert formatted(source) == expected


@pytest.mark.parametrize("source, expected", [
    ("<n-card n-heading='<p>a</p><p>b</p>'></n-card>",
     "<n-card\n  n-heading='<p>a</p>\n  <p>b</p>'\n></n-card>"),
    ("<n-card n-heading='  <>  <p>x</p><p>y</p>  </>'></n-card>",
     "<n-card\n  n-heading='  <>\n    <p>x</p>\n    <p>y</p>\n  </>'\n></n-card>"),
])
def test_template_values(source, expected):
    assert formatted(source) == expected


@pytest.mark.parametrize("source, message, span", [
    ("<div>{# fmt: on #}</div>", "'fmt: on' has no matching or inherited 'fmt: off' in this formatter scope", (5, 18)),
])
def test_suppression_refusals(source, message, span):
    with pytest.raises(TemplateFormatError) as caught:
        format_template(source)
    error = caught.value
    assert (error.code, error.message, error.range, error.diagnostic) == ("nelvo.format.suppression", message, span, None)


@pytest.mark.parametrize("source, span", [
    ("<div><p>a</p></div ", (19, 19)),
    ("<div>{# fmt: off #}<p>  a </p>", (0, 5)),
])
def test_syntax_refusals_carry_the_diagnostic(source, span):
    with pytest.raises(TemplateFormatError) as caught:
        format_template(source)
    error = caught.value
    assert error.code == "nelvo.format.syntax"
    assert error.message.startswith("Parse error: ") and not error.message.startswith("Parse error: Parse error")
    assert error.range == span
    assert (error.diagnostic.code, error.diagnostic.message) == ("nelvo.parse.syntax", error.message)
    assert (error.diagnostic.start_index, error.diagnostic.end_index) == span


@pytest.mark.parametrize("source, expected", [
    ("<p>{{}}</p>", "<p>{{ }}</p>"),
    ("<p>{{   }}</p>", "<p>{{ }}</p>"),
    ("<p>{{\n}}</p>", "<p>{{ }}</p>"),
    ("<p>{{ # c }}</p>", "<p>{{ # c }}</p>"),
    ("<p>{{  # c\n }}</p>", "<p>{{\n  # c\n}}</p>"),
    ("<div>\n  <p>{{ # a\n # b\n}}</p>\n</div>", "<div>\n  <p>{{\n    # a\n    # b\n  }}</p>\n</div>"),
    ("<p>{{ # fmt: skip\n}}</p>", "<p>{{ # fmt: skip\n}}</p>"),
    ("<section><h1>Title</h1><code>{{}}</code><p>{{a}}</p></section>",
     "<section><h1>Title</h1><code>{{ }}</code><p>{{ a }}</p></section>"),
])
def test_an_interpolation_without_an_expression_keeps_its_comments(source, expected):
    template_parser.compile_template(template_parser.parse_template(source))
    assert formatted(source) == expected
    template_parser.compile_template(template_parser.parse_template(expected))


def test_python_surface():
    assert format_template.__text_signature__ is None or "source" in format_template.__text_signature__
    assert inspect.signature(format_template).parameters.keys() == {"source"}
    assert format_template(source="<p>a</p>") == "<p>a</p>"
    for call, pattern in [
        (lambda: format_template(), "source"),
        (lambda: format_template("a", source="a"), "source"),
        (lambda: format_template("a", other=1), "other"),
        (lambda: format_template(b"<p></p>"), "argument 'source': "),
        (lambda: format_template(None), "argument 'source': "),
    ]:
        with pytest.raises(TypeError, match=re.escape(pattern)):
            call()
    with pytest.raises(TemplateFormatError) as caught:
        format_template("<div>{# fmt: on #}</div>")
    error = caught.value
    assert isinstance(error, ValueError)
    assert error.message == str(error) and error.args == (error.message,)


# --- properties over a corpus -------------------------------------------------------------

def nested(depth):
    return "".join(f"<div class='d{i}'>" for i in range(depth)) + "{{x}}" + "</div>" * depth


CORPUS = [source for source, _ in LAYOUT] + [
    bench_page.build_page(bench_page.NELVO_SECTION, 3),
    nested(3), nested(40),
    "<ul>" + "".join(f"<li n-for='i   in  r{n}'>{{{{i}}}}</li>" for n in range(5)) + "</ul>",
    "<n-card n-heading='<>' + '<p>a</p>' * 3 + '</>'></n-card>".replace("' + '", "").replace("' * 3 + '", ""),
]


@pytest.mark.parametrize("source", CORPUS, ids=range(len(CORPUS)))
def test_corpus_output_reparses_and_is_a_fixed_point(source):
    result = formatted(source)
    template_parser.parse_template(result)


def test_deep_nesting_formats_without_exhausting_the_stack():
    result = formatted(nested(500))
    assert result.count("\n") > 500


BLOCK_NAMES = {"address", "article", "aside", "blockquote", "body", "caption", "colgroup", "dd", "details", "dialog",
               "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4",
               "h5", "h6", "head", "header", "hgroup", "hr", "html", "li", "main", "menu", "nav", "ol", "p", "pre",
               "script", "search", "section", "style", "summary", "table", "tbody", "td", "tfoot", "th", "thead", "tr",
               "ul"}
VERBATIM_NAMES = {"pre", "textarea", "script", "style", "n-raw"}
CONTROL_NAMES = {"n-if", "n-elif", "n-else", "n-for", "n-empty"}


def is_plain_block(node):
    return node.name.lower() in BLOCK_NAMES and not any(a.key.content in CONTROL_NAMES for a in node.start_tag.attrs)


def structural_gaps(text):
    """{byte offset: place} of the non-empty whitespace gaps between the block children of block bodies
    that hold nothing else, outside verbatim elements and outside any body that holds a suppression
    directive; the place is "opening" (after the start tag), "between" (two children) or "closing"."""
    tree = template_parser.parse_template(text)
    comments = [c.token.start_index for c in tree.comments if "fmt:" in c.value.content]
    gaps = {}
    pending = [(tree.elements, True)]
    while pending:
        elements, usable = pending.pop()
        for node in (e._0 for e in elements if getattr(e._0, "body", None) is not None):
            low, high = node.start_tag.token.end_index, node.end_tag.token.start_index
            own = usable and node.name.lower() not in VERBATIM_NAMES and not any(low <= c < high for c in comments)
            items = [e._0 for e in node.body.elements]
            texts = [item for item in items if type(item).__name__ == "Text"]
            children = [item for item in items if type(item).__name__.startswith("Node")]
            if (own and node.name.lower() in BLOCK_NAMES and children and all(map(is_plain_block, children))
                    and len(texts) + len(children) == len(items) and not any(t.token.content.strip() for t in texts)):
                for t in texts:
                    if t.token.content:
                        start, end = t.token.start_index, t.token.end_index
                        gaps[start] = "opening" if start == low else "closing" if end == high else "between"
            pending.append((node.body.elements, own))
    return gaps


def swept_gaps(text):
    """The gaps the sweep shakes: each place's first gap, whatever the spread, as the formatter treats
    each place on its own."""
    gaps = structural_gaps(text)
    firsts = {min(offset for offset in gaps if gaps[offset] == place) for place in set(gaps.values())}
    return swept(list(gaps), firsts)


@pytest.mark.parametrize("source", CORPUS, ids=range(len(CORPUS)))
def test_new_whitespace_in_structural_gaps_formats_back(source):
    result = format_template(source)
    encoded = result.encode()
    for offset in swept_gaps(result):
        for extra in [" ", "\n\n    ", "\t \n"]:
            shaken = (encoded[:offset] + extra.encode() + encoded[offset:]).decode()
            assert format_template(shaken) == result, shaken


def test_structural_gaps_are_found_in_block_bodies_only():
    text = "<div>\n  <p>a</p>\n  <p>b</p>\n</div>\n<span> <p>c</p> </span>\n<div>\n  {# fmt: off #}\n  <p>d</p>\n</div>"
    assert structural_gaps(text) == {5: "opening", 16: "between", 27: "closing"}


def test_the_sanitized_spread_shakes_each_place_of_gap(monkeypatch):
    monkeypatch.setattr(sanitized_sweeps, "SWEEP_STRIDE", 7)
    text = "<div>\n" + "".join(f"  <p>{i}</p>\n" for i in range(20)) + "</div>"
    gaps = structural_gaps(text)
    assert sorted(gaps.values()) == ["between"] * 19 + ["closing", "opening"]
    assert swept_gaps(text) == [list(gaps)[index] for index in (0, 1, 7, 14, 20)]


def test_new_whitespace_in_start_tags_and_brackets_formats_back():
    source = "<div>\n  <p class='a' id='b'>{{ f(a, b) }}</p>\n</div>"
    assert format_template(source) == source
    for shaken in ["<div>\n  <p   class='a'\n id='b'  >{{ f(a, b) }}</p>\n</div>",
                   "<div>\n  <p class='a' id='b'>{{ f(  a,   b ) }}</p>\n</div>"]:
        assert format_template(shaken) == source


# --- faults found in use ---------------------------------------------------------------------

@pytest.mark.parametrize("source, expected", [
    ("\ufeff<div><p>a</p></div>", "\ufeff<div>\n  <p>a</p>\n</div>"),
    ("\ufeff<section><h1>{{title}}</h1></section>\n<p>x</p>", "\ufeff<section>\n  <h1>{{ title }}</h1>\n</section>\n<p>x</p>"),
])
def test_a_byte_order_mark_takes_no_column(source, expected):
    assert formatted(source) == expected


@pytest.mark.parametrize("space", ["\u00a0", "\u2003", "\u000b", "\u3000"])
def test_fragment_values_padded_with_unicode_white_space(space):
    source = f'<div n-x="{space}<><p>a</p><p>b</p></>{space}"></div>'
    template_parser.parse_template(source)
    result = formatted(source)
    assert result == f'<div\n  n-x="{space}<><p>a</p>\n    <p>b</p></>{space}"\n></div>'


@pytest.mark.parametrize("function", [
    format_template, template_formatter.prepare_embedded_format, template_parser.parse_template,
])
def test_a_lone_surrogate_cannot_be_encoded(function):
    with pytest.raises(UnicodeEncodeError):
        function("<p>\ud800</p>")


# --- start tags that do not begin their line ------------------------------------------------

LINK = '<a class="doc-link" href="https://example.com/docs/page.html" title="The page of the documentation">page</a>'
LINK_ATTRIBUTES = ['class="doc-link"', 'href="https://example.com/docs/page.html"', 'title="The page of the documentation"']


def broken_link(indent):
    """LINK broken over lines: its attributes two columns deeper than `indent`, its ">" at `indent`."""
    return "<a\n" + "".join(" " * (indent + 2) + a + "\n" for a in LINK_ATTRIBUTES) + " " * indent + ">page</a>"


@pytest.mark.parametrize("source, expected", [
    # A tag that begins its line breaks at its column.
    (f"<div>\n  {LINK}\n</div>", f"<div>\n  {broken_link(2)}\n</div>"),
    # One that does not breaks from the indentation of its line, and the line goes on after its ">".
    (f"<p>See {LINK} and more.</p>", f"<p>See {broken_link(0)} and more.</p>"),
    (f"<div>\n  <p>See {LINK} and {LINK}.</p>\n</div>",
     f"<div>\n  <p>See {broken_link(2)} and {broken_link(2)}.</p>\n</div>"),
    ("<p>" + " ".join([LINK] * 3) + "</p>", "<p>" + " ".join([broken_link(0)] * 3) + "</p>"),
    # A row of siblings on one line: each one that would pass column 100 breaks, and the next
    # counts from its ">".
    ("<div n-if='a'>x</div>" * 6, "<div n-if='a'>x</div>" * 5 + "<div\n  n-if='a'\n>x</div>"),
    # Its attribute values count from its line's indentation too, even while it stays on one line:
    # counted from its column, this loop clause broke over two lines, which broke the tag, which
    # gave the clause room again, pass after pass.
    ("<tr data-k0='390370' title='word ' class='c3 c949494'>x<dd n-for='x178186159 in items.values()'><tr></tr></dd></tr>",
     "<tr data-k0='390370' title='word ' class='c3 c949494'>x<dd n-for='x178186159 in items.values()'>\n  <tr></tr>\n"
     "</dd></tr>"),
    # The body of an element that does not begin its line, and an expression block there, are
    # indented from the line too.
    ("<span>x</span><div><p>a</p></div>", "<span>x</span><div>\n  <p>a</p>\n</div>"),
    ("<div>\n  <p>Total: <b>{{ units(aaaaaaaaaaaaaaaa, bbbbbbbbbbbbbbbbbbbbbbbbb, cccccccccccccccccccc, ddddddddddd) }}</b></p>"
     "\n</div>",
     "<div>\n  <p>Total: <b>{{\n    units(\n      aaaaaaaaaaaaaaaa,\n      bbbbbbbbbbbbbbbbbbbbbbbbb,\n"
     "      cccccccccccccccccccc,\n      ddddddddddd,\n    )\n  }}</b></p>\n</div>"),
])
def test_start_tags_break_from_the_indentation_of_their_line(source, expected):
    assert formatted(source) == expected


def one_line(make):
    return lambda k: make(k).replace("\n", "")


# Rows that used to grow with the square of their length when written on one line.
ONE_LINE_SHAPES = {
    "n-if": lambda k: "".join(f"<div n-if='a{i}'>x</div>" for i in range(k)),
    "n-for": lambda k: "".join(f"<li n-for='x in xs{i}'>{{{{ x }}}}</li>" for i in range(k)),
    "component fills": lambda k: "".join(
        f'<n-card><n-fill name="row" data="{{a as x, b as y}}">{{{{x}}}}{i}</n-fill></n-card>' for i in range(k)),
    "fills in one component": lambda k: "<n-card>" + "".join(
        f'<n-fill name="row{i}" data="{{a as x, b as y}}">{{{{x}}}}{i}</n-fill>' for i in range(k)) + "</n-card>",
    "nested n-for": lambda k: "".join(f"<div n-for='x{i} in xs'>" for i in range(k)) + "y" + "</div>" * k,
    "paragraph of links": lambda k: "<p>" + " ".join(LINK for _ in range(k)) + "</p>",
    "comments": lambda k: "<div>" + "".join(f"<!-- c{i} --><p>a</p> {{# t{i} #}}" for i in range(k)) + "</div>",
    "long values": lambda k: "".join(f'<p title="{"word " * 40}{i}" class="a b" n-data="row_{i}">t</p>' for i in range(k)),
    "blocks after inline": lambda k: "<span>x</span><div><p>a</p></div>" * k,
    "expression blocks": lambda k: "<p>" + "{{ f(aaaa, bbbb, cccc) }} " * k + "</p>",
}


@pytest.mark.parametrize("name", ONE_LINE_SHAPES)
def test_rows_on_one_line_format_to_fixed_points_of_about_their_size(name):
    ratios = []
    for k in (10, 80):
        source = ONE_LINE_SHAPES[name](k)
        assert "\n" not in source
        result = formatted(source)
        lines = result.split("\n")
        assert max(len(line) - len(line.lstrip(" ")) for line in lines) <= 8, name
        ratios.append(len(result.encode()) / len(source.encode()))
    assert ratios[1] <= 2 and ratios[1] <= ratios[0] * 1.1, (name, ratios)


def test_a_layout_that_would_outgrow_the_page_is_refused_without_output():
    # The first element stands at column 3000 and lays its body out from there: every one of
    # its lines would carry 3000 blanks, about 140 times the page.
    source = " " * 3000 + "<div>" + "<p>a</p>" * 200 + "</div>"
    with pytest.raises(TemplateFormatError) as caught:
        format_template(source)
    error = caught.value
    assert error.code == "nelvo.format.unsupported"
    assert re.fullmatch(r"formatting would grow the page from 4611 to \d+ bytes in one pass, beyond its bound of \d+ "
                        r"bytes; the layout of the line at bytes 0 to 4611 crosses it", error.message), error.message
    # The page is one line: the line is all a layout of line breaks can name.
    assert (error.range, error.diagnostic) == ((0, 4611), None)
    # The same page at a column its depth calls for formats.
    assert formatted(" " * 30 + "<div>" + "<p>a</p>" * 200 + "</div>").count("\n") == 202


def test_the_growth_refusal_names_the_start_tag_whose_layout_crosses_the_bound():
    # A tag in the middle of a line indented 200 breaks its 41 attributes onto lines of their own.
    source = "<p>x\n" + " " * 200 + "y <a " + " ".join(f"a{i}" for i in range(40)) + " title='" + "t" * 60 + "'>z</a></p>"
    with pytest.raises(TemplateFormatError) as caught:
        format_template(source)
    error = caught.value
    start = source.index("<a ")
    end = source.index(">z</a>") + 1
    assert error.code == "nelvo.format.unsupported" and error.range == (start, end)
    assert error.message == (f"formatting would grow the page from 438 to 8921 bytes in one pass, beyond its bound of "
                             f"6246 bytes; the layout of the start tag at bytes {start} to {end} crosses it")


DEEP_PYTHON = "(" * 200 + "y" + ")" * 200  # as deep as Python reads


@pytest.mark.parametrize("source, value", [
    (f'<li n-for="x in {DEEP_PYTHON}">x</li>', f"x in {DEEP_PYTHON}"),  # laid out inside one bracket more
])
def test_python_too_deep_to_lay_out_is_refused_as_unsupported_where_it_stands(source, value):
    template_parser.parse_template(source)
    with pytest.raises(TemplateFormatError) as caught:
        format_template(source)
    error = caught.value
    assert error.code == "nelvo.format.unsupported"
    assert error.message == "Python expression is nested too deeply to be formatted: too many nested parentheses."
    start = source.index(value)
    assert (error.range, error.diagnostic) == ((start, start + len(value)), None)


@pytest.mark.parametrize("source", [f"<p>{{{{ {DEEP_PYTHON} }}}}</p>", f'<p n-if="{DEEP_PYTHON}">x</p>'])
def test_python_as_deep_as_python_reads_formats(source):
    assert formatted(source).count("(") == 200


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""), reason="a limit on address space stops the sanitizer")
def test_an_allocation_failure_is_a_memory_error_with_a_message():
    script = textwrap.dedent("""
        import resource
        from nelvo_core._native import template_formatter
        page = "<div>" + "<p><a href='#x' class='c'>x</a></p>" * 200_000 + "</div>"
        used = int(next(l for l in open("/proc/self/status") if l.startswith("VmSize")).split()[1]) * 1024
        resource.setrlimit(resource.RLIMIT_AS, (used + 64 * 2**20, resource.RLIM_INFINITY))
        try:
            template_formatter.format_template(page)
        except MemoryError as error:
            print(repr(error))
    """)
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == "MemoryError('out of memory: the native call could not allocate what it needed')"


def test_a_page_of_one_long_line_formats_to_a_fixed_point():
    section = '<section><h4><a href="#x" title="a link">x</a></h4><span>t {{ f(a, b) }}</span></section>'
    source = "<div>" + section * 3000 + "</div>"
    assert len(source) > 250_000 and "\n" not in source
    result = formatted(source)
    assert result.count("\n") == 3000 + 1
    assert max(len(line) for line in result.split("\n")) < 100
