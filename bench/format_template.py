"""format_template against prettier's HTML formatter, under node, on the same page.

The page is the dashboard of parse_template.py at 1x, 4x and 16x, timed twice: as written (the
formatter re-lays it out) and already formatted (the formatter only verifies). Both sides get the
same text; prettier parses it as HTML, which it is apart from the `{{ }}` and `{# #}` items, and
lays it out at 100 columns. Ours is timed through the Python call (a fresh str each call), theirs
inside node after a warm-up. Prints milliseconds (best of runs) and the ratio, their time over
ours.

The peer is pinned and installed into the build tree on first use; without node or npm the
comparison is skipped with a note and only our figures are printed.
"""
import os
import subprocess
import tempfile

from _npm_peer import npm_peer_modules
from _timing import best_seconds
from parse_template import NELVO_SECTION, build_page
from nelvo_core._native import template_formatter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEER_SCRIPT = os.path.join(ROOT, "bench", "format_template.js")
PEER_PACKAGE = "prettier@3.3.3"
BASE_SECTIONS = 100  # as in parse_template.py
SCALES = (1, 4, 16)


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


def ours_milliseconds(page, repeat):
    # A fresh str per call, made outside the timing, so that no cached UTF-8 form is reused.
    return 1000 * best_seconds(template_formatter.format_template, repeat, make_input=lambda: "".join(list(page)))


def main():
    written = [build_page(NELVO_SECTION, BASE_SECTIONS * scale) for scale in SCALES]
    formatted = [template_formatter.format_template(page) for page in written]
    modules = npm_peer_modules(PEER_PACKAGE, "prettier")
    theirs = peer_milliseconds(modules, written + formatted) if modules is not None else None
    print("format_template vs prettier (parser html), milliseconds, best of runs")
    print(f"{'page':>10} {'bytes':>9} {'nelvo':>9} {'prettier':>9} {'ratio':>7}")
    for kind, pages, offset in (("written", written, 0), ("formatted", formatted, len(written))):
        for index, (scale, page) in enumerate(zip(SCALES, pages)):
            ours = ours_milliseconds(page, 3 if scale < 16 else 1)
            line = f"{kind + ' ' + str(scale) + 'x':>10} {len(page.encode()):>9} {ours:9.2f}"
            if theirs is not None:
                peer = theirs[offset + index]
                line += f" {peer:9.2f} {peer / ours:7.2f}"
            print(line)


if __name__ == "__main__":
    main()
