"""mark_html and transform_html: splicing root attributes, placeholder cuts, the re-serialising transform."""
import random

import pytest

from nelvo_core._native import html_transform

mark_html = html_transform.mark_html
transform_html = html_transform.transform_html

PH = "n-render-id"


def marked_text(html, attributes):
    segments, placeholders = mark_html(html, attributes, PH)
    assert placeholders == []
    assert len(segments) == 1
    return segments[0]


def joined(segments, placeholders):
    assert len(segments) == len(placeholders) + 1
    parts = [segments[0]]
    for placeholder, segment in zip(placeholders, segments[1:]):
        parts += [placeholder[1], segment]
    return "".join(parts)


# --- mark_html ------------------------------------------------------------------------------

@pytest.mark.parametrize("html, attributes, expected", [
    # where the splice goes
    ('<div a="1">', ["a"], '<div a="1" a="">'),
    ('<div class="x"  >', ["a"], '<div class="x" a=""  >'),
    ("<br/>", ["a"], '<br a=""/>'),
    ("<img src=p.png />", ["a"], '<img src=p.png a="" />'),
    ("<div a = \"1\" b='2' c>", ["z"], "<div a = \"1\" b='2' c z=\"\">"),
    ("<div/ >", ["a"], '<div a=""/ >'),
    ("<a href=x/><b>", ["a"], '<a href=x/ a=""><b>'),
    ("<div>", ["a", "b"], '<div a="" b="">'),
    ("<div>", ["a", "a"], '<div a="" a="">'),
    ("<div>", [], "<div>"),
    ('<p title="é">ü</p><b>', ["a"], '<p title="é" a="">ü</p><b a="">'),
    ('<div title=">">', ["a"], '<div title=">" a="">'),
    ("<div =x>", ["a"], '<div =x a="">'),
    # only depth 0 gets it
    ("<p>1</p><p>2</p>", ["a"], '<p a="">1</p><p a="">2</p>'),
    ("<div><span>x</span></div><i>", ["a"], '<div a=""><span>x</span></div><i a="">'),
    ("<br><span>", ["a"], '<br a=""><span a="">'),
    ("<BR><Img><span>", ["a"], '<BR a=""><Img a=""><span a="">'),
    ("</br><p>", ["a"], '</br><p a="">'),
    ("<abcdefghijklmnopq><b>", ["a"], '<abcdefghijklmnopq a=""><b>'),
    ("</div><p><i>", ["a"], '</div><p><i a="">'),
    ("</div><p></p></div><i>", ["a"], '</div><p></p></div><i>'),
    # raw text
    ('<script>if (a<b) x="</div>";</script><p>', ["a"], '<script a="">if (a<b) x="</div>";</script><p a="">'),
    ("<SCRIPT>x</script ><p>", ["a"], '<SCRIPT a="">x</script ><p a="">'),
    ("<style>a</stylex></style/><p>", ["a"], '<style a="">a</stylex></style/><p a="">'),
    ("<textarea><b></textarea><i>", ["a"], '<textarea a=""><b></textarea><i a="">'),
    ("<title>t</title", ["a"], '<title a="">t</title'),
    ("<script>x<b>", ["a"], '<script a="">x<b>'),
    ("<script/><b><i>", ["a"], '<script a=""/><b a=""><i>'),
    ("<scripts><b>", ["a"], '<scripts a=""><b>'),
    # comments, CDATA, declarations, processing instructions
    ("<!-->x<b>", ["a"], '<!-->x<b a="">'),
    ("<!--->x<b>", ["a"], '<!--->x<b a="">'),
    ("<!---->x<b>", ["a"], '<!---->x<b a="">'),
    ("<!-- x --!>y<b>", ["a"], '<!-- x --!>y<b a="">'),
    ("<!-- <!-- --><b>", ["a"], '<!-- <!-- --><b a="">'),
    ("<!-- -- ><b> -->", ["a"], "<!-- -- ><b> -->"),
    ("<!-- <p> -->", ["a"], "<!-- <p> -->"),
    ("<![CDATA[<b>]]><i>", ["a"], '<![CDATA[<b>]]><i a="">'),
    ("<![CDATA[<b>", ["a"], "<![CDATA[<b>"),
    ("<!DOCTYPE html><html>", ["a"], '<!DOCTYPE html><html a="">'),
    ('<?xml version="1.0"?><r>', ["a"], '<?xml version="1.0"?><r a="">'),
    ('<!x ">" y><p>', ["a"], '<!x ">" y><p a="">'),
    # text and malformed markup
    ("", ["a"], ""),
    ("plain text", ["a"], "plain text"),
    ("a < b", ["a"], "a < b"),
    ("<1>", ["a"], "<1>"),
    ("<", ["a"], "<"),
    ("x<", ["a"], "x<"),
    ('<div class="x', ["a"], '<div class="x a=""'),
    ("<div", ["a"], '<div a=""'),
    ("<div ", ["a"], '<div a="" '),
    ("<div a=", ["a"], '<div a="" a='),
    ("</div", ["a"], "</div"),
])
def test_mark_html_splices_root_level_start_tags(html, attributes, expected):
    assert marked_text(html, attributes) == expected


@pytest.mark.parametrize("html, attributes, expected", [
    ('<div><template n-render-id="c2"></template></div>', ["data-cid-c1"],
     (['<div data-cid-c1="">', "</div>"], [("c2", '<template n-render-id="c2"></template>', [])])),
    ('<template n-render-id="c2"></template>', ["a"],
     (["", ""], [("c2", '<template n-render-id="c2" a=""></template>', ["a"])])),
    ('<div><template n-render-id="c1"></template><template n-render-id="c2"></template></div>'
     '<template n-render-id="c3"></template>', ["a", "b"],
     (['<div a="" b="">', "", "</div>", ""],
      [("c1", '<template n-render-id="c1"></template>', []),
       ("c2", '<template n-render-id="c2"></template>', []),
       ("c3", '<template n-render-id="c3" a="" b=""></template>', ["a", "b"])])),
    ('x<template n-render-id="x"> \t\n\f\r</template \n>y', ["a"],
     (["x", "y"], [("x", '<template n-render-id="x" a=""> \t\n\f\r</template \n>', ["a"])])),
    ("<template n-render-id></template>", [],
     (["", ""], [("", "<template n-render-id></template>", [])])),
    ("<template n-render-id=abc ></template>", ["a"],
     (["", ""], [("abc", '<template n-render-id=abc a="" ></template>', ["a"])])),
    ('<template n-render-id="a&amp;b"></template>', [],
     (["", ""], [("a&amp;b", '<template n-render-id="a&amp;b"></template>', [])])),
    ("<TEMPLATE N-Render-ID='q'></Template>", [],
     (["", ""], [("q", "<TEMPLATE N-Render-ID='q'></Template>", [])])),
    ('<template n-render-id="a" n-render-id="b"></template>', [],
     (["", ""], [("b", '<template n-render-id="a" n-render-id="b"></template>', [])])),
    ('<template n-render-id="c"></template>', ["a", "a"],
     (["", ""], [("c", '<template n-render-id="c" a="" a=""></template>', ["a", "a"])])),
    ('</div><template n-render-id="c"></template><p>', ["a"],
     (["</div>", "<p>"], [("c", '<template n-render-id="c"></template>', [])])),
    ('<br><template n-render-id="c"></template>', ["a"],
     (['<br a="">', ""], [("c", '<template n-render-id="c" a=""></template>', ["a"])])),
])
def test_mark_html_cuts_at_placeholders(html, attributes, expected):
    assert mark_html(html, attributes, PH) == expected


@pytest.mark.parametrize("html", [
    '<template n-render-id="x"> x </template>',
    '<template n-render-id="x"/>',
    '<template n-render-id="x"></template/>',
    '<template n-render-id="x"></templatex>',
    '<template n-render-id="x"><!----></template>',
    '<template n-render-id="x"></template',
    '<template n-render-id="x">',
    '<template id="x"></template>',
    '<template n-render-idx="x"></template>',
    '<templates n-render-id="x"></template>',
])
def test_mark_html_ordinary_templates_are_not_placeholders(html):
    segments, placeholders = mark_html(html, [], PH)
    assert (segments, placeholders) == ([html], [])


def test_mark_html_placeholder_ends_the_element_it_cuts():
    segments, placeholders = mark_html('<template n-render-id="x"></template><p>', ["a"], PH)
    assert segments == ["", '<p a="">']
    assert placeholders[0][2] == ["a"]


# The str is scanned in the units it holds: ASCII and Latin-1 bytes, UTF-16 and UTF-32 units.
@pytest.mark.parametrize("c", ["e", "\xe9", "\u20ac", "\U0001f600"])
def test_mark_html_reads_every_kind_of_str(c):
    html = (f'<p t="{c}">{c}<template n-render-id="{c}"></template></p>'
            f'<template n-render-id="x{c}"></template><script>{c}</p></script>{c}')
    segments, placeholders = mark_html(html, ["a"], PH)
    assert segments == [f'<p t="{c}" a="">{c}', "</p>", f'<script a="">{c}</p></script>{c}']
    assert placeholders == [(c, f'<template n-render-id="{c}"></template>', []),
                            (f"x{c}", f'<template n-render-id="x{c}" a=""></template>', ["a"])]
    assert [type(s) for s in segments] == [str] * 3
    assert mark_html(f"<template {c}=1></template>", [c], c) == (["", ""], [("1", f'<template {c}=1 {c}=""></template>', [c])])


# A segment with root tags is one str made at the width its own characters and the names need:
# equal strs of different widths do not compare equal, so equality checks the width too.
@pytest.mark.parametrize("wide", ["\xe9", "\u20ac", "\U0001f600"])
@pytest.mark.parametrize("name", ["a", "\xe9", "\u20ac", "\U0001f600"])
def test_mark_html_segments_are_stored_at_their_own_width(wide, name):
    html = f'<p>x</p><b>{wide}</b><template n-render-id="t"></template>{wide}<i>x</i>'
    segments, _ = mark_html(html, [name], PH)
    assert segments == [f'<p {name}="">x</p><b {name}="">{wide}</b>', f'{wide}<i {name}="">x</i>']
    assert mark_html("<br>" * 40 + wide, [name], PH)[0] == [f'<br {name}="">' * 40 + wide]


def test_mark_html_accepts_any_sequence_and_returns_fresh_lists():
    attributes = ("a", "b")
    _, placeholders = mark_html('<template n-render-id="c"></template>', attributes, PH)
    added = placeholders[0][2]
    assert added == ["a", "b"] and isinstance(added, list)
    _, again = mark_html('<template n-render-id="c"></template>', attributes, PH)
    assert again[0][2] is not added


# Fragments from which the round-trip inputs are drawn: every construct the marker knows, and
# broken ones.
MARK_FRAGMENTS = [
    "<div>", "</div>", "<p class='x'>", "<br>", "</br>", "<img src=a.png/>", "<span/>", "text", " ", "é€",
    "<!-- c -->", "<!--", "-->", "<![CDATA[x]]>", "<!DOCTYPE html>", "<?pi?>", "<script>", "</script>",
    "<style>a<b</style>", '<template n-render-id="t1"></template>', "<template n-render-id=t2> </template>",
    "<TEMPLATE N-RENDER-ID='t3'></TEMPLATE>", '<template n-render-id="t4">x</template>', "<", ">", "<1>",
    '"', "'", "=", "/", "<a b=", '<a b="', "</", "<!", "&amp;", "\n", "\t", "<textarea>", "</textarea>",
]


@pytest.mark.parametrize("seed", range(40))
def test_mark_html_round_trip(seed):
    rng = random.Random(seed)
    html = "".join(rng.choice(MARK_FRAGMENTS) for _ in range(rng.randrange(1, 60)))
    segments, placeholders = mark_html(html, [], PH)
    assert joined(segments, placeholders) == html
    assert all(added == [] for _, _, added in placeholders)

    segments, placeholders = mark_html(html, ["zq", "zq"], PH)
    whole = joined(segments, placeholders)
    assert whole.replace(' zq=""', "") == html
    for identifier, placeholder_html, added in placeholders:
        assert placeholder_html.lower().startswith("<template")
        assert added in ([], ["zq", "zq"])
        assert (' zq="" zq=""' in placeholder_html) == (added != [])


# --- transform_html -------------------------------------------------------------------------

@pytest.mark.parametrize("html, root, every, expected", [
    ("<div class=\"a\" >", [], ["x"], '<div class="a"  x="">'),
    ("<br/>", [], ["x"], '<br x=""/>'),
    ("<br>", [], [], "<br/>"),
    ("<br >", [], [], "<br />"),
    ("<BR></BR>", [], [], "<BR/>"),
    ("<br><div>", ["r"], [], '<br r=""/><div r="">'),
    ("<div/>", ["r"], [], '<div r=""/>'),
    ("<div/><p>", ["r"], [], '<div r=""/><p r="">'),
    # a `/` of an unquoted value belongs to the value: the tag is no empty-element tag
    ("<a href=x/><b>", ["r"], [], '<a href=x/ r=""><b>'),
    ("<a href=/x/>", ["r"], [], '<a href=/x/ r="">'),
    ("<a href=/>", ["r"], [], '<a href=/ r="">'),
    ("<a href= />", ["r"], [], '<a href= / r="">'),
    ("<img src=a/><b>", ["r"], [], '<img src=a/ r=""/><b r="">'),
    ("<a b/><i>", ["r"], [], '<a b r=""/><i r="">'),
    ("<a b='x'/><i>", ["r"], [], '<a b=\'x\' r=""/><i r="">'),
    ("<a b=x /><i>", ["r"], [], '<a b=x  r=""/><i r="">'),
    ("<div></div >", [], [], "<div></div>"),
    ("<div></div\t\r\n >", [], [], "<div></div>"),
    ("<!doctype html>", [], [], "<!DOCTYPE html>"),
    ("<!DocType \n html>", [], [], "<!DOCTYPE html>"),
    ('<!DOCTYPE r [<!ENTITY e "x">]><r></r>', [], [], '<!DOCTYPE r [<!ENTITY e "x">]><r></r>'),
    ("<!-- a -- b --><![CDATA[<x>]]><?php echo 1; ?><?xml version=\"1.0\"?>", [], [],
     "<!-- a -- b --><![CDATA[<x>]]><?php echo 1; ?><?xml version=\"1.0\"?>"),
    ("a &amp; b & c &#39; &x &;", [], [], "a &amp; b & c &#39; &x &;"),
    ("<!---->", [], [], "<!---->"),
    ("<div><span></div><p>", ["r"], [], '<div r=""><span></div><p>'),
    ("<br><br></div><i>", ["r"], [], '<br r=""/><br r=""/></div><i>'),
    ("\ufeff<p>x</p>", [], [], "<p>x</p>"),
    ("\ufeff", [], [], ""),
    ("x\ufeff", [], [], "x\ufeff"),
    ("", ["r"], ["x"], ""),
    ('<p title="a>b" d=\'>\'>x</p>', ["r"], [], '<p title="a>b" d=\'>\' r="">x</p>'),
    ('<div x="1">', ["x"], ["x"], '<div x="1" x="" x="">'),
    ("<ul><li>a</li><li>b</li></ul><ul></ul>", ["r"], ["v"],
     '<ul r="" v=""><li v="">a</li><li v="">b</li></ul><ul r="" v=""></ul>'),
    ("<p>é€😀</p>", ["r"], [], '<p r="">é€😀</p>'),
])
def test_transform_html_writes_every_event(html, root, every, expected):
    assert transform_html(html, root, every) == (expected, {})


def test_transform_html_tracks_added_attributes():
    assert transform_html('<div data-id="123"><p>Hello</p></div>', ["data-root-id"], ["data-v-123"],
                          track_added_attributes_for_tags_with_this_attribute="data-id") == (
        '<div data-id="123" data-root-id="" data-v-123=""><p data-v-123="">Hello</p></div>',
        {"123": ["data-root-id", "data-v-123"]})


@pytest.mark.parametrize("html, root, every, captured", [
    ('<div data-id="a&amp;b"></div>', [], [], {"a&amp;b": []}),
    ("<div data-id=1></div>", ["r"], [], {}),
    ("<div data-id></div>", ["r"], [], {}),
    ('<div data-id=1 data-id="2"></div>', ["r"], [], {}),
    ('<div data-id data-id="2"></div>', ["r"], [], {}),
    ('<div x=1 data-id="2"></div>', ["r"], [], {"2": ["r"]}),
    ('<div x="1" x="2" data-id="3"></div>', [], [], {"3": []}),
    ('<div DATA-ID="1"></div>', ["r"], [], {}),
    ("<div data-id = '5'></div>", ["r"], [], {"5": ["r"]}),
    ('<div data-id="x"/>', ["r"], ["v"], {"x": ["r", "v"]}),
    ('<div data-id="1" x="1" x="1"></div>', ["x"], ["x"], {"1": ["x", "x"]}),
    ('<a data-id="1"></a><b data-id="1"></b>', ["r"], ["v"], {"1": ["r", "v"]}),
    ('<div data-id="1"><p data-id="1"></p></div>', ["r"], ["v"], {"1": ["v"]}),
    ('<div><p data-id="n"></p></div>', ["r"], [], {"n": []}),
    ('<div data-id="a"><p data-id="b"></p></div>', ["r"], ["v"], {"a": ["r", "v"], "b": ["v"]}),
    ("<p></p>", [], ["data-id"], {"": ["data-id"]}),
    ('<p data-id="é"></p>', [], [], {"é": []}),
    ("<p x=\"'\" data-id='\"'></p>", [], [], {'"': []}),
])
def test_transform_html_captures_tracked_elements(html, root, every, captured):
    assert transform_html(html, root, every, track_added_attributes_for_tags_with_this_attribute="data-id")[1] == captured


@pytest.mark.parametrize("html, expected", [
    ("<div><br/></div>", "<div><br/></div>"),
    ("<div><br></br></div>", "<div><br/></div>"),
    ("<a><b></b></a>", "<a><b></b></a>"),
    ("<a x='1'><b></b   ></a>", "<a x='1'><b></b></a>"),
])
def test_transform_html_checked_end_names_pass(html, expected):
    assert transform_html(html, [], [], check_end_names=True) == (expected, {})


@pytest.mark.parametrize("html, check, message", [
    ("</div>", False, "Unmatched end tag `</div>` at byte 0: no element is open"),
    ("<p></p></p>", False, "Unmatched end tag `</p>` at byte 7: no element is open"),
    ("</br>", False, "Unmatched end tag `</br>` at byte 0: no element is open"),
    ("<div><br></div>", True, "Mismatched end tag at byte 9: expected `</br>`, found `</div>`"),
    ("<div></DIV>", True, "Mismatched end tag at byte 5: expected `</div>`, found `</DIV>`"),
    ("<div", False, "Unclosed tag at byte 0: no `>` before the end of the input"),
    ("<p>x</p><b", False, "Unclosed tag at byte 8: no `>` before the end of the input"),
    ("<script>x</script", False, "Unclosed end tag at byte 9: no `>` before the end of the input"),
    ("<p></p x='>", False, "Unclosed end tag at byte 3: no `>` before the end of the input"),
    ('<p title="x>', False, "Unclosed tag at byte 0: no `>` before the end of the input"),
    ("<p></p", False, "Unclosed end tag at byte 3: no `>` before the end of the input"),
    ("<!-- x", False, "Unclosed comment at byte 0: no `-->` before the end of the input"),
    ("<!-->", False, "Unclosed comment at byte 0: no `-->` before the end of the input"),
    ("<![CDATA[x]]", False, "Unclosed CDATA section at byte 0: no `]]>` before the end of the input"),
    ("<?php echo 1; >", False, "Unclosed processing instruction at byte 0: no `?>` before the end of the input"),
    ("<!DOCTYPE html", False, "Unclosed DOCTYPE at byte 0: no `>` before the end of the input"),
    ("<!DOCTYPE a [<!ENTITY x>", False, "Unclosed DOCTYPE at byte 0: no `>` before the end of the input"),
    ("<!DOCTYPE \n>", False, "DOCTYPE without a name at byte 0"),
    ("<!ELEMENT x>", False, "Unknown markup `<!` at byte 0: expected a comment, a CDATA section or a DOCTYPE"),
    ("x<!", False, "Unknown markup `<!` at byte 1: expected a comment, a CDATA section or a DOCTYPE"),
])
def test_transform_html_markup_errors(html, check, message):
    with pytest.raises(ValueError) as info:
        transform_html(html, ["r"], ["v"], check_end_names=check)
    assert type(info.value) is ValueError
    assert info.value.args == (message,)


# The HTML is read in the units its str holds (UTF-8 for ASCII and Latin-1, UTF-16 or UTF-32
# units otherwise); the result and the errors, with their UTF-8 byte offsets, are the same.
WIDE_CHARS = ["\xe9", "\u20ac", "\U0001f600"]


@pytest.mark.parametrize("c", WIDE_CHARS)
@pytest.mark.parametrize("bom", ["", "\ufeff"])
def test_transform_html_reads_every_kind_of_str(c, bom):
    html = (f"{bom}<!doctype \n{c}><?{c}?><!--{c}--><![CDATA[{c}]]><a t='{c}' {c}>{c}&{c};&{c}"
            f"<br {c}></br ><b/><i {c}=\"x\"/></a \t>{c}")
    expected = (f"<!DOCTYPE {c}><?{c}?><!--{c}--><![CDATA[{c}]]><a t='{c}' {c} r=\"\" v=\"\">{c}&{c};&{c}"
                f'<br {c} v=""/><b v=""/><i {c}="x" v=""/></a>{c}')
    assert transform_html(html, ["r"], ["v"], track_added_attributes_for_tags_with_this_attribute="t") == (
        expected, {c: ["r", "v"]})
    assert transform_html(f"<p t='{c}'>", [f"r{c}"], [c], True, c) == (
        f"<p t='{c}' r{c}=\"\" {c}=\"\">", {"": [f"r{c}", c]})
    # Names wider than the units of the HTML.
    assert transform_html(f"<p>{c}", ["\U0001f600"], [], False, "\U0001f600") == (
        f'<p \U0001f600="">{c}', {"": ["\U0001f600"]})
    assert transform_html("\ufeff" + c, [], []) == (c, {})


@pytest.mark.parametrize("c", WIDE_CHARS)
@pytest.mark.parametrize("html, check, message", [
    ("<p>{c}</q>", True, "Mismatched end tag at byte {n}: expected `</p>`, found `</q>`"),
    ("<a{c}></q{c} >", True, "Mismatched end tag at byte {n}: expected `</a{c}>`, found `</q{c}>`"),
    ("{c}</a{c}>", False, "Unmatched end tag `</a{c}>` at byte {n}: no element is open"),
    ("{c}<p {c}", False, "Unclosed tag at byte {n}: no `>` before the end of the input"),
    ("{c}<!--{c}", False, "Unclosed comment at byte {n}: no `-->` before the end of the input"),
    ("{c}<!{c}>", False, "Unknown markup `<!` at byte {n}: expected a comment, a CDATA section or a DOCTYPE"),
])
def test_transform_html_errors_count_utf8_bytes(c, html, check, message):
    html = html.format(c=c)
    n = len(html[:html.rindex("<")].encode()) if "</" in html else len(c.encode())
    with pytest.raises(ValueError) as info:
        transform_html(html, ["r"], ["v"], check_end_names=check)
    assert info.value.args == (message.format(c=c, n=n),)


@pytest.mark.parametrize("html", ["<p>\ud800", "\u20ac<p>\udfff", "\U0001f600<p \ud800>"])
def test_transform_html_refuses_lone_surrogates_in_the_html(html):
    with pytest.raises(UnicodeEncodeError):
        transform_html(html, [], [])


# Well-formed markup that the transform writes back byte for byte when it adds nothing: no void
# elements, no DOCTYPE, no byte-order mark, no whitespace before an end tag's `>`.
def well_formed(rng, depth=0):
    parts = []
    for _ in range(rng.randrange(1, 6)):
        kind = rng.randrange(12)
        if kind < 4 and depth < 6:
            name = rng.choice(["div", "p", "Span", "x-y", "ul", "a:b"])
            attributes = rng.choice(["", ' class="a>b"', " x='1' y=\"2\"", " bare", " u=v", ' data-id="7"'])
            parts.append(f"<{name}{attributes}>{well_formed(rng, depth + 1)}</{name}>")
        elif kind == 4:
            parts.append(rng.choice(["<i/>", "<x a='/'/>", "<br/>", "<img src=\"a\"/>", "<q />"]))
        elif kind == 5:
            parts.append(rng.choice(["<!-- c -->", "<!---->", "<!-- -- -->", "<!--<p>-->"]))
        elif kind == 6:
            parts.append(rng.choice(["<![CDATA[<x>]]>", "<![CDATA[]]>"]))
        elif kind == 7:
            parts.append(rng.choice(['<?xml version="1.0"?>', "<?pi x?>"]))
        elif kind == 8:
            parts.append(rng.choice(["&amp;", "&#x27;", "a & b", "&&;", "&"]))
        else:
            parts.append(rng.choice(["text", " ", "\n\t", "é€😀", "a > b", "'\"", "="]))
    return "".join(parts)


@pytest.mark.parametrize("seed", range(60))
def test_transform_html_round_trip(seed):
    rng = random.Random(seed)
    html = well_formed(rng)
    assert transform_html(html, [], []) == (html, {})
    assert transform_html(html, [], [], check_end_names=True) == (html, {})
    spliced, _ = transform_html(html, ["zq"], ["zq"])
    assert spliced.replace(' zq=""', "") == html
    marked_segments, marked_placeholders = mark_html(html, [], PH)
    assert joined(marked_segments, marked_placeholders) == html


# Start tags and a DOCTYPE are written longer than read, with short and long splices alike: the
# result is sized exactly.
@pytest.mark.parametrize("name_length", [1, 3000])
@pytest.mark.parametrize("c", ["", "\xe9", "\u20ac", "\U0001f600"])
def test_transform_html_sizes_its_result_exactly(name_length, c):
    root = "r" * name_length
    html = "<!DOCTYPEhtml>" + ("<b >" + c + "<br></b ><!--<p>-->") * 100
    out, _ = transform_html(html, [root], ["z"])
    assert out == "<!DOCTYPE html>" + (f'<b  {root}="" z="">{c}<br z=""/></b><!--<p>-->') * 100


# --- markers only where a browser sees a start tag ------------------------------------------
#
# Each row: the HTML, then what both functions write with the marker `m` (mark_html as a root
# attribute, transform_html on every start tag). A browser's tokenizer reads the same tags in the
# output as in the input, each start tag now with `m`; removing the markers gives back the input.

RAW_TEXT_ELEMENTS = ["script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"]

BROWSER_TAG_CASES = [
    # The text of each raw-text element is not markup, up to its end tag.
    *[(f"<{name}>a<b && c>d <!-- <p> --></{name}><i>", f'<{name} m="">a<b && c>d <!-- <p> --></{name}><i m="">')
      for name in RAW_TEXT_ELEMENTS],
    *[(f"<{name.upper()}><p></{name}><i>", f'<{name.upper()} m=""><p></{name}><i m="">') for name in RAW_TEXT_ELEMENTS],
    ("<plaintext><p></plaintext><i>", '<plaintext m=""><p></plaintext><i>'),
    ("<PlainText>a<!--", '<PlainText m="">a<!--'),
    # What ends it: `</name` followed by whitespace, `/` or `>`, in any case; nothing else.
    ("<script>x</script><i>", '<script m="">x</script><i m="">'),
    ("<script>x</SCRIPT><i>", '<script m="">x</SCRIPT><i m="">'),
    ("<title>x</title\f><i>", '<title m="">x</title\f><i m="">'),
    ("<textarea>x</textarea/><i>", '<textarea m="">x</textarea/><i m="">'),
    ("<xmp>x</xmp x='>'><i>", '<xmp m="">x</xmp x=\'>\'><i m="">'),
    ("<script>x</script a=\"<p>\"><i>", '<script m="">x</script a="<p>"><i m="">'),
    ("<script></scriptx><p></script1><p></scrip><p></ script><p></script><i>",
     '<script m=""></scriptx><p></script1><p></scrip><p></ script><p></script><i m="">'),
    ("<title><p></titles></title><i>", '<title m=""><p></titles></title><i m="">'),
    ("<script>x", '<script m="">x'),
    # A self-closing script or raw-text element is read as written (no text follows it).
    ("<script/><p>", '<script m=""/><p m="">'),
    ("<script src=x.js/><p></script><i>", '<script src=x.js/ m=""><p></script><i m="">'),
    # Inside `<!--` a script may hold `<script>...</script>` as text (escaped, double escaped).
    ('<script><!-- document.write("<script></script><p>"); --></script><i>',
     '<script m=""><!-- document.write("<script></script><p>"); --></script><i m="">'),
    ("<script><!-- x </script><p>", '<script m=""><!-- x </script><p m="">'),
    ("<script><!--<script></script></script><p>", '<script m=""><!--<script></script></script><p m="">'),
    ("<script><!--<script>--><p></script><i>", '<script m=""><!--<script>--><p></script><i m="">'),
    ("<script><!--<SCRIPT/></script>--></script><i>", '<script m=""><!--<SCRIPT/></script>--></script><i m="">'),
    ("<script><!--></script><p>", '<script m=""><!--></script><p m="">'),
    ("<script><!---></script><p>", '<script m=""><!---></script><p m="">'),
    ("<script><!--<scripts></script><p>", '<script m=""><!--<scripts></script><p m="">'),
    ("<script><!--<script></script --><p></script><i>", '<script m=""><!--<script></script --><p></script><i m="">'),
    ("<script><!--<script><p>", '<script m=""><!--<script><p>'),
    ("<script><!- -><p></script><i>", '<script m=""><!- -><p></script><i m="">'),
    # No comment, DOCTYPE or end tag is read in raw text.
    ("<title><!--</title><p>--></p><i>", '<title m=""><!--</title><p m="">--></p><i m="">'),
    ("<textarea></br><!DOCTYPE x></textarea>", '<textarea m=""></br><!DOCTYPE x></textarea>'),
    # A tag starts only at `<` followed by an ASCII letter; any other `<` is text.
    ("x < y<b>", 'x < y<b m="">'),
    ("1<2<b>", '1<2<b m="">'),
    ("<<b>", '<<b m="">'),
    ("<=<b>", '<=<b m="">'),
    ("a<-b<b>", 'a<-b<b m="">'),
    ("<><b>", '<><b m="">'),
    ("<\t<b>", '<\t<b m="">'),
    ("<\u00e9><b>", '<\u00e9><b m="">'),
    ("<_x><b>", '<_x><b m="">'),
    ("<$x><b>", '<$x><b m="">'),
    ("<3 <b>", '<3 <b m="">'),
    ("<b>x<", '<b m="">x<'),
    ("price < 10 > 5<b>", 'price < 10 > 5<b m="">'),
    # `</` not followed by a letter is no end tag: up to the first `>` nothing is markup.
    ("</ p><i>", '</ p><i m="">'),
    ("</ <p>x", "</ <p>x"),
    ("</1 <p><i>", '</1 <p><i m="">'),
    ("</><b>", '</><b m="">'),
    ("</\u00e9><b>", '</\u00e9><b m="">'),
    ("<b></", '<b m=""></'),
    # An end tag ends where a browser ends it: a `>` in a quoted value does not end it.
    ("<div></div x=\"<p>\"><i>", '<div m=""></div x="<p>"><i m="">'),
    ("<div></div x='>'<p>><i>", '<div m=""></div x=\'>\'<p>><i m="">'),
    # An attribute name takes its first unit whatever it is; quotes count only where a value starts.
    ('<p ="a>b">', '<p ="a m="">b">'),
    ('<p a"b=\'c>d\'>', '<p a"b=\'c>d\' m="">'),
    ("<p a'b>c'>", "<p a'b m=\"\">c'>"),
    # An empty unquoted value stays empty: the marker goes before it.
    ("<p title=>x", '<p m="" title=>x'),
    ("<p title= >x", '<p m="" title= >x'),
    ("<p title=\n>x", '<p m="" title=\n>x'),
    ('<p id="a" title=>x', '<p id="a" m="" title=>x'),
    ("<p id=a title=>x", '<p id=a m="" title=>x'),
    ("<p\ttitle=>x", '<p m=""\ttitle=>x'),
    # Before another attribute a value is never empty: whatever follows the `=` is the value.
    ("<p title= class=x>", '<p title= class=x m="">'),
    ('<p title= class="x">', '<p title= class="x" m="">'),
    ("<p title=/>", '<p title=/ m="">'),
]


def without_marker(html):
    return html.replace(' m=""', "")


@pytest.mark.parametrize("html, marked", BROWSER_TAG_CASES)
def test_markers_only_where_a_browser_sees_a_start_tag(html, marked):
    assert without_marker(marked) == html
    assert marked_text(html, ["m"]) == marked
    assert transform_html(html, [], ["m"]) == (marked, {})


@pytest.mark.parametrize("html, marked, transformed", [
    # A void start tag is written `<x/>` unless a `/` there would join an unquoted value.
    ("<input value=>", '<input m="" value=>', '<input m="" value=>'),
    ("<input value= >", '<input m="" value= >', '<input m="" value= >'),
    ("<input type=text value=><b>", '<input type=text m="" value=><b m="">', '<input type=text m="" value=><b m="">'),
    ("<img src=x.png>", '<img src=x.png m="">', '<img src=x.png m=""/>'),
    ("<img src=x.png >", '<img src=x.png m="" >', '<img src=x.png  m=""/>'),
    ('<img src="x.png">', '<img src="x.png" m="">', '<img src="x.png" m=""/>'),
    # End tags are trimmed; a raw-text end tag too.
    ("<script>x</script ><i>", '<script m="">x</script ><i m="">', '<script m="">x</script><i m="">'),
    ("<title>x</title \n><i>", '<title m="">x</title \n><i m="">', '<title m="">x</title><i m="">'),
    ("<style>x</style\t><i>", '<style m="">x</style\t><i m="">', '<style m="">x</style><i m="">'),
])
def test_markers_in_void_tags_and_trimmed_end_tags(html, marked, transformed):
    assert marked_text(html, ["m"]) == marked
    assert transform_html(html, [], ["m"]) == (transformed, {})


@pytest.mark.parametrize("html, expected", [
    ("<img src=x.png>", "<img src=x.png>"),
    ("<input value=>", "<input value=>"),
    ("<img src=x.png >", "<img src=x.png />"),
    ("<img src='x.png'>", "<img src='x.png'/>"),
    ("<br a>", "<br a/>"),
])
def test_void_tags_keep_their_unquoted_values(html, expected):
    assert transform_html(html, [], []) == (expected, {})


@pytest.mark.parametrize("html, root, every, captured", [
    ("<p data-id=>", [], ["data-id"], {"": ["data-id"]}),
    ("<p data-id= >", ["r"], [], {}),
    ('<p data-id="1" x=>', ["r"], [], {"1": ["r"]}),
])
def test_tracking_reads_the_tag_as_written(html, root, every, captured):
    assert transform_html(html, root, every, track_added_attributes_for_tags_with_this_attribute="data-id")[1] == captured


@pytest.mark.parametrize("html, every, expected", [
    ("<script>if (a<b && c>d) go();</script>", ["v"], '<script v="">if (a<b && c>d) go();</script>'),
    ("<p>price < 10 > 5</p>", ["v"], '<p v="">price < 10 > 5</p>'),
    ("<>", ["v"], "<>"),
    ("a < b", ["v"], "a < b"),
    ("<p>x</p><", ["v"], '<p v="">x</p><'),
    ("<style>/* <b> */ a > b {}</style><b>", ["v"], '<style v="">/* <b> */ a > b {}</style><b v="">'),
    ("<title>a</title><!doctype html>", ["v"], '<title v="">a</title><!DOCTYPE html>'),
])
def test_transform_html_reads_text_as_a_browser_does(html, every, expected):
    assert transform_html(html, [], every) == (expected, {})


def test_raw_text_end_tags_are_checked_like_any_other():
    assert transform_html("<div><script><p></script></div>", [], [], check_end_names=True)[0] == (
        "<div><script><p></script></div>")
    with pytest.raises(ValueError, match="expected `</script>`, found `</SCRIPT>`"):
        transform_html("<script></SCRIPT>", [], [], check_end_names=True)
    with pytest.raises(ValueError, match="Unmatched end tag `</p>` at byte 17"):
        transform_html("<script></script></p><p></p>", [], [])


# The str is read in the units it holds: every width finds the same tags.
@pytest.mark.parametrize("c", ["\xe9", "\u20ac", "\U0001f600"])
def test_raw_text_in_every_kind_of_str(c):
    html = f"{c}<script><!--<script></script>{c}--></script><p t='{c}'>{c}</p ><textarea></p></textarea>"
    marked = (f'{c}<script m=""><!--<script></script>{c}--></script><p t=\'{c}\' m="">{c}</p >'
              f'<textarea m=""></p></textarea>')
    assert marked_text(html, ["m"]) == marked
    assert transform_html(html, [], ["m"]) == (marked.replace("</p >", "</p>"), {})


# --- arguments --------------------------------------------------------------------------------

@pytest.mark.parametrize("call, error, message", [
    (lambda: mark_html(1, [], PH), TypeError, "argument 'html': 'int' object cannot be cast as 'str'"),
    (lambda: mark_html("x", "ab", PH), TypeError, "argument 'root_attributes': Can't extract `str` to a list"),
    (lambda: mark_html("x", [1], PH), TypeError, "argument 'root_attributes': 'int' object cannot be cast as 'str'"),
    (lambda: mark_html("x", {"a"}, PH), TypeError, "argument 'root_attributes': 'set' object cannot be cast as 'Sequence'"),
    (lambda: mark_html("x", [], None), TypeError,
     "argument 'placeholder_attr': 'NoneType' object cannot be cast as 'str'"),
    (lambda: transform_html("x", [], None), TypeError,
     "argument 'all_attributes': 'NoneType' object cannot be cast as 'Sequence'"),
    (lambda: transform_html("x", [], [], check_end_names=1), TypeError,
     "argument 'check_end_names': 'int' object cannot be cast as 'bool'"),
    (lambda: transform_html("x", [], [], track_added_attributes_for_tags_with_this_attribute=5), TypeError,
     "argument 'track_added_attributes_for_tags_with_this_attribute': 'int' object cannot be cast as 'str'"),
    (lambda: transform_html("x", [], [], False, None, 6), TypeError,
     "transform_html() takes from 3 to 5 positional arguments but 6 were given"),
])
def test_argument_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


# An attribute name is spliced into tags as it is, so one that would end the name or the tag
# early is refused, naming the argument.
@pytest.mark.parametrize("name", [
    "a><script>alert(1)</script><b", "", "a b", "a\tb", "a\nb", "a\fb", "a\rb", 'a"b', "a'b", "a<b", "a>b", "a/b",
    "a=b", "a\x00b", "a\x1fb", "a\x7fb", "a\x85b", "\x9f",
])
@pytest.mark.parametrize("call, parameter", [
    (lambda names: mark_html("<div>x</div>", ["ok", *names], PH), "root_attributes"),
    (lambda names: transform_html("<div>x</div>", names, []), "root_attributes"),
    (lambda names: transform_html("<div>x</div>", ["ok"], names), "all_attributes"),
])
def test_attribute_names_that_would_break_the_tag_are_refused(call, parameter, name):
    with pytest.raises(ValueError) as info:
        call([name])
    assert str(info.value).startswith(f"{parameter} holds an attribute name that cannot be written into a tag: ")


def test_attribute_names_are_checked_after_the_argument_types():
    with pytest.raises(ValueError, match="^root_attributes holds an attribute name .*: \"a b\" \\(a name must not be"):
        mark_html("<p>", ["a b"], PH)
    with pytest.raises(TypeError, match="argument 'all_attributes'"):
        transform_html("<p>", ["a b"], None)


@pytest.mark.parametrize("name", ["data-x", "n:on-click", "@click.prevent", "x.y", "é", "\xa0", "[x]", "a&b", "#ref"])
def test_other_attribute_names_are_spliced(name):
    assert mark_html("<p>", [name], PH) == ([f'<p {name}="">'], [])
    assert transform_html("<p>", [], [name]) == (f'<p {name}="">', {})


def test_arguments_by_position_keyword_and_none():
    html = '<p data-id="1"></p>'
    expected = ('<p data-id="1" r=""></p>', {"1": ["r"]})
    assert transform_html(html, ["r"], [], False, "data-id") == expected
    assert transform_html(all_attributes=[], root_attributes=("r",), html=html,
                          track_added_attributes_for_tags_with_this_attribute="data-id") == expected
    assert transform_html(html, ["r"], [], None, None) == ('<p data-id="1" r=""></p>', {})
    assert mark_html(placeholder_attr=PH, root_attributes=["r"], html="<p>") == (['<p r="">'], [])


def test_str_subclasses_are_read_as_text():
    class Text(str):
        pass

    assert mark_html(Text("<p>"), [Text("a")], Text(PH)) == (['<p a="">'], [])
    assert transform_html(Text("<p>"), [Text("a")], []) == ('<p a="">', {})


def test_lone_surrogates_are_refused():
    with pytest.raises(UnicodeEncodeError):
        mark_html("<p>\ud800", [], PH)
    with pytest.raises(UnicodeEncodeError):
        transform_html("<p>", ["\udfff"], [])


# --- hostile input ----------------------------------------------------------------------------

def test_deep_nesting():
    depth = 200_000
    html = "<div>" * depth + "x" + "</div>" * depth
    assert marked_text(html, ["a"]) == '<div a="">' + html[5:]
    out, _ = transform_html(html, ["a"], [], check_end_names=True)
    assert out == '<div a="">' + html[5:]
    unclosed = "<div>" * depth
    assert transform_html(unclosed, [], [])[0] == unclosed
    with pytest.raises(ValueError):
        transform_html("</div>" * depth, [], [])


def test_huge_inputs():
    page = '<section class="c"><p title="t">' + "x" * 1000 + "&amp;</p><br></section>"
    html = page * 4000
    assert joined(*mark_html(html, ["a"], PH)).replace(' a=""', "") == html
    out, _ = transform_html(html, ["a"], ["b"])
    assert out.replace(' a=""', "").replace(' b=""', "") == html.replace("<br>", "<br/>")
    long_name = "<" + "n" * 1_000_000 + ">"
    assert marked_text(long_name, ["a"]) == long_name[:-1] + ' a="">'
    many_attributes = "<p " + " x" * 200_000 + ' data-id="1">'
    assert transform_html(many_attributes, [], [], track_added_attributes_for_tags_with_this_attribute="x")[1] == {}
    assert transform_html(many_attributes, [], [], track_added_attributes_for_tags_with_this_attribute="data-id")[1] == {"1": []}


HOSTILE_PAGE = ('\ufeff<!DOCTYPE html><html lang="en"><head><title>T &amp; t</title><script>if (a<b) {}</script>'
                '</head><body><div class="a" data-id=\'1\'><br><img src=x/><!-- c --><![CDATA[y]]>'
                '<template n-render-id="c1"></template><p>é</p></div><?pi?></body></html>')


def test_every_truncation_is_a_result_or_a_value_error():
    for end in range(len(HOSTILE_PAGE) + 1):
        prefix = HOSTILE_PAGE[:end]
        segments, placeholders = mark_html(prefix, [], PH)
        assert joined(segments, placeholders) == prefix
        for check in (False, True):
            try:
                transform_html(prefix, ["r"], ["v"], check, "data-id")
            except ValueError:
                pass


def test_random_markup_bytes():
    rng = random.Random(7)
    alphabet = "<>/!?-[]=\"' \tabc&;é"
    for _ in range(3000):
        html = "".join(rng.choice(alphabet) for _ in range(rng.randrange(0, 40)))
        assert joined(*mark_html(html, [], "a")) == html
        try:
            out, _ = transform_html(html, ["r"], [], rng.random() < 0.5, "a")
        except ValueError:
            continue
        assert isinstance(out, str)
