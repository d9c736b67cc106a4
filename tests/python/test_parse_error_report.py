"""The positioned report of a failed parse, as parse_template raises it: the rendered text and the
diagnostic's lines and columns, for errors at line ends, after CR LF, after multi-byte characters
and inside templates written in attribute values."""
import random

import pytest

from nelvo_core._native import template_parser as tp


def raised(source):
    with pytest.raises((SyntaxError, ValueError)) as info:
        tp.parse_template(source)
    return info.value


def positions(diagnostic):
    return (diagnostic.start_index, diagnostic.end_index, diagnostic.start_line, diagnostic.start_column,
            diagnostic.end_line, diagnostic.end_column)


MISMATCH_P_Q = "Mismatched tags: expected closing tag '</p>', found '</q>'"


@pytest.mark.parametrize("source, report, where", [
    # The last line without and with its LF: past the LF is the empty line 2.
    ("<div", " --> 1:5\n  |\n1 | <div\n  |     ^---\n  |\n  = Failed to parse template: expected template_comment",
     (4, 4, 1, 5, 1, 5)),
    ("<div\n", " --> 2:1\n  |\n2 | \n  | ^---\n  |\n  = Failed to parse template: expected html_attribute or "
     "template_comment", (5, 5, 2, 1, 2, 1)),
    # CR LF: the CR ends no line and is not shown when the error does not touch it.
    ("<p>\r\n</q>\r\n", f" --> 2:1\n  |\n2 | </q>\n  | ^--^\n  |\n  = {MISMATCH_P_Q}", (5, 9, 2, 1, 2, 5)),
    # Columns count characters (a combining mark is one), not bytes; a tab stays a tab under the line.
    ("日本<p>e\u0301x</q>", f" --> 1:9\n  |\n1 | 日本<p>e\u0301x</q>\n  |         ^--^\n  |\n  = {MISMATCH_P_Q}",
     (13, 17, 1, 9, 1, 13)),
    ("éé\n\tü <p a=>", " --> 2:9\n  |\n2 | \tü <p a=>\n  | \t       ^---\n  |\n  = Failed to parse template: "
     "expected double_quoted_value, single_quoted_value, or unquoted_value", (14, 14, 2, 9, 2, 9)),
    # A span over three lines of a template in an attribute value, placed in the outer source.
    ('<p n-x="<>\n<b\n\n c=1>\n</>"></p>', " --> 2:1\n  |\n2 | <b\n  | ...\n4 |  c=1>\n  | ^---^\n  |\n"
     "  = Unclosed tag <b>: expected </b> before end of template", (11, 20, 2, 1, 4, 6)),
    # A span that begins and ends with LF shows the line breaks and ends on the line of its last LF.
    ('<n-card>\nabc\n<n-fill name="a"></n-fill></n-card>', " --> 1:9\n  |\n1 | <n-card>\u240a\n2 | abc\u240a\n"
     "  |    ^----^\n  |\n  = Text cannot appear next to '<n-fill>' tags. When a component body contains "
     "'<n-fill>' tags, all other content must be inside the fills (whitespace-only text is allowed for formatting).",
     (8, 13, 1, 9, 2, 5)),
    # Line 12 widens the margin.
    ("\n" * 11 + "</p>", "  --> 12:1\n   |\n12 | </p>\n   | ^--^\n   |\n   = Unexpected closing tag '</p>': "
     "no matching opening tag", (11, 15, 12, 1, 12, 5)),
])
def test_rendered_reports(source, report, where):
    error = raised(source)
    assert type(error) is SyntaxError
    assert error.args == ("Parse error: " + report,)
    assert error.diagnostic.message == "Parse error: " + report
    assert error.diagnostic.code == "nelvo.parse.syntax"
    assert positions(error.diagnostic) == where


def line_and_column(data, offset):
    """1-based line (LF ends a line) and column in characters of a byte offset."""
    line_start = data.rfind(b"\n", 0, offset) + 1
    return data.count(b"\n", 0, offset) + 1, len(data[line_start:offset].decode()) + 1


def expected_end(data, end):
    """A span end at the start of a line is shown just past the character before it, on that line."""
    line, column = line_and_column(data, end)
    if column > 1:
        return line, column
    before = end - 1
    while before > 0 and data[before] & 0xC0 == 0x80:
        before -= 1
    line, column = line_and_column(data, max(before, 0))
    return line, column + 1


PIECES = ["<div", ">", "</div>", "<p", ' a="', '"', "'", ' n-x="<>', "</>", "{{", "}}", " x ", "{#", "#}", "\n",
          "\r\n", "\r", "\t", "é", "日本", "😀", "e\u0301", '<n-if cond="', "</n-if>", "<script>", "</script>", "<!--",
          "-->", "=", " ", "<br>", "</br>", "<n-card>", '<n-fill name="a" data="{ ', ' }">', "</n-fill>", "</n-card>",
          "<n-raw>", "</n-raw>", "+", "/>", "<N-if>", '<n-for each="', " in xs", "(", " n-y='<>", "</>'"]


def test_lines_and_columns_agree_with_the_offsets_of_every_error():
    rng = random.Random(20261214)
    checked = 0
    for _ in range(3000):
        source = "".join(rng.choice(PIECES) for _ in range(rng.randint(1, 14)))
        try:
            tp.parse_template(source)
            continue
        except (SyntaxError, ValueError) as error:
            d = error.diagnostic
        data = source.encode()
        assert d.start_index <= d.end_index <= len(data), source
        assert (d.start_line, d.start_column) == line_and_column(data, d.start_index), source
        if (d.start_line, d.start_column) != (d.end_line, d.end_column) or d.start_index != d.end_index:
            assert (d.end_line, d.end_column) == expected_end(data, d.end_index), source
        arrow = f"--> {d.start_line}:{d.start_column}\n"
        assert arrow in d.message.splitlines(keepends=True)[0], source
        checked += 1
    assert checked > 2000
