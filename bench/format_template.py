"""format_template: how its time and output grow with the shape of a page, against prettier's HTML
formatter under node, its throughput and peak memory on large pages, and the cost of the
embedded-format round trip.

1. Shapes at 1x and 8x, each written one item a line and all on one line: siblings with `n-if`
   and `n-for`, components with fills, fills in one component, nested `n-for`, a paragraph of
   links with long attributes, a page of sections, comments, long attribute values, and deep
   nesting. Prints milliseconds of CPU time (a machine shared with other work stretches wall
   time unevenly, small pages most), the ratio of the two times (goal: 8x the input in at most 10x
   the time) and the output's size over the input's (goal: at most 2, the same at 1x and 8x).
   Deep nesting writes more indentation the deeper it goes, by design: there the time per output
   byte must stay flat (goal: 8x over 1x at most 1.25).
2. Pages against prettier (parser html, 100 columns), in two sets: generated documentation
   pages (long lines of inline elements, as documentation generators write them) and ordinary
   pages (dashboards with directives and plain generated documents), 2 KB to 300 KB, and the
   dashboard of parse_template.py at 1x, 4x and 16x. Both sides get the same texts and are timed
   warm: ours through the Python call on a fresh str each call, theirs inside node after a
   warm-up, each the best of at least 3 runs and half a second. Prints milliseconds and how many
   times faster ours is (goal: at least 2x over each set).
3. A 1 MB page of inline elements with long attributes on one line (goal: under 2 s), and a plain
   multi-line HTML page of 1 MB: MB/s, and the growth of the peak resident size during one call
   (in a fresh interpreter) per input byte (goal: at most 40 for both).
4. prepare_embedded_format + finish_embedded_format with every body unchanged, over one
   format_template of the same page (goal: at most 2.5x its time).

The peer is pinned and installed into the build tree on first use; without node or npm the
comparison is skipped with a note and only our figures are printed.
"""
import math
import os
import subprocess
import sys
import tempfile
import time

from _npm_peer import npm_peer_modules
from _peak_memory import peak_bytes
from _report import SMOKE, at_least, at_most, faster, figure, run, sizes
from _timing import best_seconds, best_seconds_in_turns
from embedded_format import page_with_script, round_trip
from html_transform import build_page as plain_page
from parse_template import NELVO_SECTION, build_page
from nelvo_core._native import template_formatter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER_SCRIPT = os.path.join(ROOT, "bench", "format_template.js")
PEER_PACKAGE = "prettier@3.3.3"
BASE_SECTIONS = 100  # as in parse_template.py
SCALES = (1, 4, 16)
SECTION = '<section><h4><a href="#x{i}">x</a></h4><span>t {{{{ v{i} }}}}</span></section>'
LINK = ('<a class="doc-link" href="https://example.com/docs/section/page-{i}.html" '
        'title="Page {i} of the documentation">page {i}</a>')
LINEAR = at_most(10)  # 8x the input in at most 10x the time
OUTPUT = at_most(2, "")  # output bytes per input byte
FLAT = at_most(1.25)  # time per output byte at 8x over 1x
PRETTIER = at_least(2)
ONE_LINE_SECONDS = at_most(2, " s")
PEAK_PER_BYTE = at_most(40, "")
EMBEDDED = at_most(2.5)
DEEP = "deep nesting"


def shapes():
    """(name, base count, page of k repetitions written one item a line) for every shape of the
    table; each is also measured with its line breaks taken out."""
    return [
        ("n-if", 50, lambda k: "".join(f"<div n-if='a{i}'>x</div>\n" for i in range(k))),
        ("n-for", 50, lambda k: "".join(f"<li n-for='x in xs{i}'>{{{{ x }}}}</li>\n" for i in range(k))),
        ("component fills", 50,
         lambda k: "".join(f'<n-card><n-fill name="row" data="{{a as x, b as y}}">{{{{x}}}}{i}</n-fill></n-card>\n'
                           for i in range(k))),
        ("fills in one component", 50,
         lambda k: "<n-card>\n" + "".join(f'<n-fill name="row{i}" data="{{a as x, b as y}}">{{{{x}}}}{i}</n-fill>\n'
                                          for i in range(k)) + "</n-card>"),
        ("nested n-for", 50,
         lambda k: "".join(f"<div n-for='x{i} in xs'>\n" for i in range(k)) + "y" + "</div>\n" * k),
        ("paragraph of links", 100, lambda k: "<p>\n" + "".join(LINK.format(i=i) + "\n" for i in range(k)) + "</p>"),
        ("sections", 400, lambda k: "<div>\n" + "".join(SECTION.format(i=i) + "\n" for i in range(k)) + "</div>"),
        ("comments", 400,
         lambda k: "<div>\n" + "".join(f"<!-- c{i} -->\n<p>a</p> {{# t{i} #}}\n" for i in range(k)) + "</div>"),
        ("long values", 200,
         lambda k: "".join(f'<p title="{"word " * 40}{i}" class="a b c" n-data="row_{i}">t</p>\n' for i in range(k))),
        (DEEP, 50, lambda k: "".join(f"<div class='d{i}'>\n" for i in range(k)) + "x" + "\n</div>" * k),
    ]


DOC_HEAD = ('<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" '
            'content="width=device-width, initial-scale=1.0"><meta name="generator" content="docs"><title>{title} '
            '- Docs</title><link rel="stylesheet" href="../../static/normalize-9960930a.css"><link rel="stylesheet" '
            'href="../../static/docs-b7b9f40b.css"></head><body class="docs module"><nav class="sidebar"><div '
            'class="sidebar-crate"><a class="logo-container" href="../../core/index.html"><img class="logo" '
            'src="../../static/logo-9a9549ea.svg" alt="logo"></a><h2><a href="../../core/index.html">core</a><span '
            'class="version">1.0.0</span></h2></div><div class="sidebar-elems"><section id="toc"><h3><a '
            'href="#functions">Functions</a></h3><ul class="block fn">')
DOC_SIDEBAR_ITEM = '<li><a href="fn.{name}.html" title="{name}">{name}</a></li>'
DOC_MAIN = ('</ul></section></div></nav><main><div class="width-limiter"><section id="main-content" '
            'class="content"><div class="main-heading"><h1>Module <a href="../index.html">core</a>::<wbr><a '
            'class="mod" href="#">{title}</a></h1></div><h2 id="functions" class="section-header">Functions<a '
            'href="#functions" class="anchor">§</a></h2><dl class="item-table">')
DOC_ITEM = ('<dt><a class="fn" href="fn.{name}.html" title="fn core::arch::{name}">{name}</a><span class="stab '
            'portability" title="Available on target feature sse2 only"><code>sse2</code></span></dt><dd>Computes '
            'the <code>{name}</code> of packed values in <a href="struct.Vec.html" title="struct core::Vec"><code>'
            'Vec</code></a> with rounding, as <a class="fn" href="fn.round.html" title="fn core::round">round</a> '
            'does.</dd>')
DOC_TAIL = '</dl></section></div></main></body></html>'


def doc_page(target_bytes):
    """A generated documentation page: a head, a sidebar and a table of items, each part one long
    line of inline elements."""
    names = []
    size = len(DOC_HEAD) + len(DOC_MAIN) + len(DOC_TAIL)
    while size < target_bytes:
        name = f"_mm_op{len(names)}_epi32"
        names.append(name)
        size += len(DOC_SIDEBAR_ITEM.format(name=name)) + len(DOC_ITEM.format(name=name))
    title = f"module{target_bytes}"
    return (DOC_HEAD.format(title=title) + "".join(DOC_SIDEBAR_ITEM.format(name=n) for n in names) + "\n"
            + DOC_MAIN.format(title=title) + "".join(DOC_ITEM.format(name=n) for n in names) + DOC_TAIL)


def one_line_links(target_bytes):
    """A paragraph of links with long attributes, on one line."""
    links = []
    size = len("<p></p>")
    while size < target_bytes:
        links.append(LINK.format(i=len(links)))
        size += len(links[-1]) + 1
    return "<p>" + " ".join(links) + "</p>"


PAGE_SIZES = sizes((2_000, 5_000, 10_000, 20_000, 40_000, 60_000, 100_000, 150_000, 220_000, 300_000))


def ordinary_pages():
    """Twenty pages of the kinds users format: dashboards with directives, and plain generated
    documents, from 2 KB to 300 KB."""
    pages = [build_page(NELVO_SECTION, sections) for sections in (1, 2, 3, 5, 8, 12, 20, 30, 45, 60)]
    return pages + [plain_page(size) for size in PAGE_SIZES]


def documentation_pages():
    """Ten generated documentation pages, from 2 KB to 300 KB."""
    return [doc_page(size) for size in PAGE_SIZES]


def fresh(text):
    return "".join(list(text))  # a new str, without a cached UTF-8 form


def ours_milliseconds(page):
    """The best call over at least 3 calls and half a second, as format_template.js times the peer."""
    once = best_seconds(template_formatter.format_template, 1, make_input=lambda: fresh(page))
    if SMOKE:
        return 1000 * once
    repeat = max(2, math.ceil(0.5 / once) - 1)
    return 1000 * min(once, best_seconds(template_formatter.format_template, repeat, make_input=lambda: fresh(page)))


def peer_milliseconds(modules, pages):
    with tempfile.TemporaryDirectory() as directory:
        paths = []
        for index, page in enumerate(pages):
            path = os.path.join(directory, f"page{index}.html")
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(page)
            paths.append(path)
        output = subprocess.run(["node", PEER_SCRIPT, modules, *paths], check=True, capture_output=True,
                                text=True).stdout
    return [float(line.split()[2]) for line in output.strip().splitlines()]


def shape_table():
    print("shapes: milliseconds of CPU time at 1x and 8x the repetitions, best of 11 runs in turns; 8x time over 1x "
          "time; output bytes per input byte")
    print(f"{'shape':>22} {'written':>9} {'k':>4} {'bytes':>7} {'1x ms':>8} {'8x ms':>9}  {'8x/1x':<24}  "
          f"{'out/in 1x':>9}  out/in 8x")
    for name, k, make in shapes():
        for written in ("by line", "one line"):
            small, large = make(k), make(8 * k)
            if written == "one line":
                small, large = small.replace("\n", ""), large.replace("\n", "")
            # In turns, so that a machine busy with other work slows both sizes alike.
            one, eight = (1000 * seconds for seconds in best_seconds_in_turns(
                [lambda: template_formatter.format_template(fresh(small)),
                 lambda: template_formatter.format_template(fresh(large))], 11, clock=time.process_time))
            out_small = template_formatter.format_template(small).encode()
            out_large = template_formatter.format_template(large).encode()
            grown_small, grown_large = len(out_small) / len(small.encode()), len(out_large) / len(large.encode())
            what = f"shape {name}, {written}"
            if name == DEEP:  # more output the deeper: the time per output byte must stay flat
                ratio = figure((eight / len(out_large)) / (one / len(out_small)), FLAT, f"{what}, per output byte",
                               digits=2) + " per out byte"
                grown = f"{grown_large:.2f}"
            else:
                ratio = figure(eight / one, LINEAR, what, digits=1)
                grown = figure(grown_large, OUTPUT, f"{what}, output", digits=2)
            print(f"{name:>22} {written:>9} {k:>4} {len(small.encode()):>7} {one:8.2f} {eight:9.2f}  {ratio:<24}  "
                  f"{grown_small:9.2f}  {grown}")


def peer_table():
    ordinary, documentation = ordinary_pages(), documentation_pages()
    dashboards = [build_page(NELVO_SECTION, BASE_SECTIONS * scale) for scale in SCALES]
    modules = npm_peer_modules(PEER_PACKAGE, "prettier")
    theirs = peer_milliseconds(modules, documentation + ordinary + dashboards) if modules is not None else None
    print("format_template vs prettier (parser html), milliseconds, best of runs; ours is N times faster")
    print(f"{'page':>16} {'bytes':>9} {'nelvo':>9} {'prettier':>9}  ours faster")
    rows = [("docs", f"docs {i + 1}", page) for i, page in enumerate(documentation)]
    rows += [("ordinary", f"page {i + 1}", page) for i, page in enumerate(ordinary)]
    rows += [("", f"dashboard {scale}x", page) for scale, page in zip(SCALES, dashboards)]
    totals = {"docs": [0.0, 0.0], "ordinary": [0.0, 0.0]}
    for index, (kind, label, page) in enumerate(rows):
        ours = ours_milliseconds(page)
        line = f"{label:>16} {len(page.encode()):>9} {ours:9.2f}"
        if theirs is not None:
            line += f" {theirs[index]:9.2f}  {figure(faster(ours, theirs[index]))}"
            if kind:
                totals[kind][0] += ours
                totals[kind][1] += theirs[index]
        print(line)
    if theirs is not None:
        for kind, label in (("docs", "10 doc pages"), ("ordinary", "20 pages")):
            ours, peer = totals[kind]
            print(f"{label:>16} {'':>9} {ours:9.2f} {peer:9.2f}  "
                  f"{figure(faster(ours, peer), PRETTIER, f'{label} against prettier')}")


def large_page(page, setup):
    """The best of 3 calls' seconds on `page`, the growth of the peak resident size during one call
    in a fresh interpreter (where `setup` makes `page`), and its bytes."""
    seconds = best_seconds(template_formatter.format_template, 3, make_input=lambda: fresh(page))
    peak = peak_bytes("from nelvo_core._native import template_formatter\n" + setup,
                      "template_formatter.format_template(page)")
    return seconds, peak, len(page.encode())


def one_line_page():
    seconds, peak, size = large_page(one_line_links(1_000_000),
                                     "from format_template import one_line_links\npage = one_line_links(1_000_000)")
    print(f"one-line page of links: {size} bytes, "
          f"{figure(seconds, ONE_LINE_SECONDS, 'one-line page of links time', unit=' s', digits=2)}, "
          f"peak bytes per input byte {figure(peak / size, PEAK_PER_BYTE, 'one-line page peak memory', digits=1)}")


def throughput():
    seconds, peak, size = large_page(plain_page(1_000_000),
                                     "from html_transform import build_page\npage = build_page(1_000_000)")
    print(f"plain page: {size} bytes, {size / seconds / 1e6:.1f} MB/s, peak bytes per input byte "
          f"{figure(peak / size, PEAK_PER_BYTE, 'plain page peak memory', digits=1)}")


def embedded_overhead():
    page = page_with_script(BASE_SECTIONS)
    format_once, trip = best_seconds_in_turns(
        [lambda: template_formatter.format_template(fresh(page)), lambda: round_trip(fresh(page))], 5)
    print(f"embedded round trip: {1000 * trip:.2f} ms vs format_template {1000 * format_once:.2f} ms, "
          f"round trip over format_template {figure(trip / format_once, EMBEDDED, 'embedded round trip')}")


def main():
    parts = {"shapes": shape_table, "peer": peer_table, "one-line": one_line_page, "throughput": throughput,
             "embedded": embedded_overhead}
    for name in sys.argv[1:] or parts:
        parts[name]()


if __name__ == "__main__":
    run(main)
