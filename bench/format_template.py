"""format_template: how its time grows with the shape of a page, against prettier's HTML
formatter under node, its throughput and peak memory on a large plain page, and the cost of the
embedded-format round trip.

1. Shapes at 1x and 8x: siblings with `n-if`, `n-for`, components with fills, nested directives,
   one-line pages, long attribute values, many comments. Prints milliseconds and the ratio of
   the two times; a linear shape takes 8x the input in about 8x the time (goal: at most 10x).
2. Pages against prettier (parser html, 100 columns): 20 generated pages of several kinds and
   sizes, and the dashboard of parse_template.py at 1x, 4x and 16x. Both sides get the same
   texts and are timed warm: ours through the Python call on a fresh str each call, theirs
   inside node after a warm-up. Prints milliseconds (best of runs) and how many times faster
   ours is (goal: at least 2x over the 20 pages).
3. A plain multi-line HTML page of 1 MB: MB/s, and the growth of the peak resident size during
   one call (in a fresh interpreter) per input byte (goal: at most 40).
4. prepare_embedded_format + finish_embedded_format with every body unchanged, over one
   format_template of the same page (goal: at most 2.5x its time).

The peer is pinned and installed into the build tree on first use; without node or npm the
comparison is skipped with a note and only our figures are printed.
"""
import os
import subprocess
import sys
import tempfile

from _npm_peer import npm_peer_modules
from _peak_memory import peak_bytes
from _report import at_least, at_most, faster, figure, run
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
LINEAR = at_most(10)  # 8x the input in at most 10x the time
PRETTIER = at_least(2)
PEAK_PER_BYTE = at_most(40, "")
EMBEDDED = at_most(2.5)


def shapes():
    """(name, base count, page of k repetitions) for every shape of the table."""
    return [
        ("siblings n-if", 50, lambda k: "".join(f"<div n-if='a{i}'>x</div>" for i in range(k))),
        ("siblings n-for", 50, lambda k: "".join(f"<li n-for='x in xs{i}'>{{{{ x }}}}</li>" for i in range(k))),
        ("component fills", 50,
         lambda k: "".join(f'<n-card><n-fill name="row" data="{{a as x, b as y}}">{{{{x}}}}{i}</n-fill></n-card>'
                           for i in range(k))),
        ("nested n-for", 50,
         lambda k: "".join(f"<div n-for='x{i} in xs'>" for i in range(k)) + "y" + "</div>" * k),
        ("one-line page", 400, lambda k: "<div>" + "".join(SECTION.format(i=i) for i in range(k)) + "</div>"),
        ("lines page", 400, lambda k: "<div>\n" + "".join(SECTION.format(i=i) + "\n" for i in range(k)) + "</div>"),
        ("long attributes", 200,
         lambda k: "".join(f'<p title="{"word " * 40}{i}" class="a b c" n-data="row_{i}">t</p>\n' for i in range(k))),
        ("many comments", 400,
         lambda k: "<div>\n" + "".join(f"<!-- c{i} -->\n<p>a</p> {{# t{i} #}}\n" for i in range(k)) + "</div>"),
    ]


def real_pages():
    """Twenty pages of the kinds users format: dashboards with directives, and plain generated
    documents, from 2 KB to 300 KB."""
    pages = [build_page(NELVO_SECTION, sections) for sections in (1, 2, 3, 5, 8, 12, 20, 30, 45, 60)]
    pages += [plain_page(size) for size in (2_000, 5_000, 10_000, 20_000, 40_000, 60_000, 100_000, 150_000,
                                            220_000, 300_000)]
    return pages


def fresh(text):
    return "".join(list(text))  # a new str, without a cached UTF-8 form


def ours_milliseconds(page, repeat):
    return 1000 * best_seconds(template_formatter.format_template, repeat, make_input=lambda: fresh(page))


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
    print("shapes: milliseconds at 1x and 8x the repetitions, best of runs; 8x time over 1x time")
    print(f"{'shape':>16} {'k':>5} {'bytes':>8} {'1x ms':>10} {'8x ms':>10}  8x/1x")
    for name, k, make in shapes():
        small, large = make(k), make(8 * k)
        one = ours_milliseconds(small, 3)
        eight = ours_milliseconds(large, 1)
        print(f"{name:>16} {k:>5} {len(small.encode()):>8} {one:10.2f} {eight:10.2f}  "
              f"{figure(eight / one, LINEAR, f'shape {name}', digits=1)}")


def peer_table():
    pages = real_pages()
    dashboards = [build_page(NELVO_SECTION, BASE_SECTIONS * scale) for scale in SCALES]
    modules = npm_peer_modules(PEER_PACKAGE, "prettier")
    theirs = peer_milliseconds(modules, pages + dashboards) if modules is not None else None
    print("format_template vs prettier (parser html), milliseconds, best of runs; ours is N times faster")
    print(f"{'page':>12} {'bytes':>9} {'nelvo':>9} {'prettier':>9}  ours faster")
    total_ours = total_theirs = 0.0
    rows = [(f"page {i + 1}", page) for i, page in enumerate(pages)]
    rows += [(f"dashboard {scale}x", page) for scale, page in zip(SCALES, dashboards)]
    for index, (label, page) in enumerate(rows):
        ours = ours_milliseconds(page, 3 if len(page) < 1_000_000 else 1)
        line = f"{label:>12} {len(page.encode()):>9} {ours:9.2f}"
        if theirs is not None:
            line += f" {theirs[index]:9.2f}  {figure(faster(ours, theirs[index]))}"
            if index < len(pages):
                total_ours += ours
                total_theirs += theirs[index]
        print(line)
    if theirs is not None:
        print(f"{'20 pages':>12} {'':>9} {total_ours:9.2f} {total_theirs:9.2f}  "
              f"{figure(faster(total_ours, total_theirs), PRETTIER, '20 pages against prettier')}")


def throughput():
    page = plain_page(1_000_000)
    seconds = best_seconds(template_formatter.format_template, 3, make_input=lambda: fresh(page))
    setup = "from html_transform import build_page\nfrom nelvo_core._native import template_formatter\n" \
            "page = build_page(1_000_000)"
    peak = peak_bytes(setup, "template_formatter.format_template(page)")
    size = len(page.encode())
    print(f"plain page: {size} bytes, {size / seconds / 1e6:.1f} MB/s, peak bytes per input byte "
          f"{figure(peak / size, PEAK_PER_BYTE, 'plain page peak memory', digits=1)}")


def embedded_overhead():
    page = page_with_script(BASE_SECTIONS)
    format_once, trip = best_seconds_in_turns(
        [lambda: template_formatter.format_template(fresh(page)), lambda: round_trip(fresh(page))], 5)
    print(f"embedded round trip: {1000 * trip:.2f} ms vs format_template {1000 * format_once:.2f} ms, "
          f"round trip over format_template {figure(trip / format_once, EMBEDDED, 'embedded round trip')}")


def main():
    parts = {"shapes": shape_table, "peer": peer_table, "throughput": throughput, "embedded": embedded_overhead}
    for name in sys.argv[1:] or parts:
        parts[name]()


if __name__ == "__main__":
    run(main)
