"""mark_html and transform_html against html.parser.HTMLParser doing the same splice.

The page is a realistic ~1 MB document: a head with metadata, scripts and styles, then repeated
sections with navigation, articles, tables, forms, comments, entities and child placeholders.
The anchor is the standard library's HTMLParser driving the attribute splice: it rebuilds the
text event by event and inserts the attributes into the start tags it must mark.

Each function is timed on a new str per call, as a server hands it a freshly rendered page, and
again on one str passed every time; on the ASCII page and on the same page with a few characters
that make CPython store it as UTF-16, or, with one astral character, as UTF-32 (a str keeps the
UTF-8 form it was once asked for, so only a new str shows what converting it costs). Each figure
is the median of the calls after three warm-up calls: a call that lands on fresh memory pages
pays for them, and the median shows what a server pays call after call. Goals on a new str: at
least 400 MB/s and 40 times faster than HTMLParser; mark_html on a wide str at least half its
speed on the ASCII page.
"""
from html.parser import HTMLParser

from _report import at_least, faster, figure, run
from _timing import best_seconds, median_seconds
from nelvo_core._native import html_transform

PLACEHOLDER_ATTR = "n-render-id"
ROOT_ATTRIBUTES = ["data-cid-c1a2b3"]
ALL_ATTRIBUTES = ["data-v-c1a2b3"]
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"}
# On a new str, as a server calls them; the same str passed again is shown without a goal.
THROUGHPUT = at_least(400, " MB/s")
AGAINST_HTMLPARSER = at_least(40)
WIDE_AGAINST_ASCII = at_least(0.5)

HEAD = """<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <meta name="viewport" content="width=device-width, initial-scale=1">
  <title>Quarterly report &amp; outlook</title>
  <link rel="stylesheet" href="/static/site.css">
  <style>body { font: 16px/1.5 system-ui; } .card > h2 { margin: 0 }</style>
  <script>window.dataLayer = window.dataLayer || []; for (let i = 0; i < 3 && ready; i++) { track("<p>"); }</script>
</head>
<body class="page page--report">
"""

SECTION = """<section class="card" id="s{n}" data-index="{n}">
  <header class="card__header">
    <h2 class="card__title">Section {n}: results for the region &mdash; Q{q}</h2>
    <nav aria-label="section {n}"><ul class="tabs">
      <li><a href="/report/{n}/summary" class="tab tab--active">Summary</a></li>
      <li><a href="/report/{n}/details" class="tab">Details</a></li>
      <li><a href="/report/{n}/export?format=csv&amp;full=1" class="tab">Export</a></li>
    </ul></nav>
  </header>
  <!-- section {n} body -->
  <article class="card__body">
    <p>Revenue grew by <strong>{n}.4%</strong> compared with the previous quarter, while costs
    stayed <em>flat</em>. See <a href="#note-{n}">note {n}</a> for the method &copy; 2024.</p>
    <img src="/img/chart-{n}.png" alt="Chart {n}" width="640" height="320">
    <table class="data">
      <thead><tr><th scope="col">Month</th><th scope="col">Units</th><th scope="col">Change</th></tr></thead>
      <tbody>
        <tr><td>January</td><td>{n}12</td><td class="up">+3.1%</td></tr>
        <tr><td>February</td><td>{n}47</td><td class="down">&minus;1.2%</td></tr>
        <tr><td>March</td><td>{n}90</td><td class="up">+4.8%</td></tr>
      </tbody>
    </table>
    <template n-render-id="c{n}a"></template>
    <form action="/subscribe" method="post" class="inline-form">
      <label for="email-{n}">Email</label>
      <input type="email" id="email-{n}" name="email" placeholder="you@example.com" required>
      <button type="submit" class="btn btn--primary">Subscribe</button>
    </form>
    <p class="footnote" id="note-{n}">Figures are unaudited.<br>Totals may not add up.</p>
  </article>
</section>
<template n-render-id="c{n}b"></template>
"""

TAIL = """<footer class="site-footer"><p>&copy; Example Corp</p></footer>
<script src="/static/app.js" defer></script>
</body>
</html>
"""


def build_page(target_bytes=1_000_000):
    parts = [HEAD]
    n = 0
    size = len(HEAD) + len(TAIL)
    while size < target_bytes:
        section = SECTION.format(n=n, q=n % 4 + 1)
        parts.append(section)
        size += len(section)
        n += 1
    parts.append(TAIL)
    return "".join(parts)


class SplicingParser(HTMLParser):
    """Rebuilds the text through HTMLParser's events, splicing attributes as the native code does."""

    def __init__(self, root_attributes, all_attributes, placeholder_attr):
        super().__init__(convert_charrefs=False)
        self.root_splice = "".join(f' {name}=""' for name in root_attributes)
        self.all_splice = "".join(f' {name}=""' for name in all_attributes)
        self.placeholder_attr = placeholder_attr
        self.depth = 0
        self.out = []
        self.segments = []
        self.placeholders = []

    def splice(self, text):
        added = (self.root_splice if self.depth == 0 else "") + self.all_splice
        if not added:
            return text
        end = len(text) - 2 if text.endswith("/>") else len(text) - 1
        return text[:end].rstrip() + added + text[len(text[:end].rstrip()):]

    def handle_starttag(self, tag, attrs):
        text = self.splice(self.get_starttag_text())
        if tag == "template" and self.placeholder_attr and any(k == self.placeholder_attr for k, _ in attrs):
            value = next(v for k, v in attrs if k == self.placeholder_attr)
            self.segments.append("".join(self.out))
            self.out = []
            self.placeholders.append([value, text])
            self.depth += 1
            return
        self.out.append(text)
        if tag not in VOID:
            self.depth += 1

    def handle_startendtag(self, tag, attrs):
        self.out.append(self.splice(self.get_starttag_text()))

    def handle_endtag(self, tag):
        if tag == "template" and self.placeholders and self.placeholders[-1][1].endswith(">") and not self.out:
            self.placeholders[-1][1] += f"</{tag}>"
        else:
            self.out.append(f"</{tag}>")
        if tag not in VOID:
            self.depth -= 1

    def handle_data(self, data):
        self.out.append(data)

    def handle_entityref(self, name):
        self.out.append(f"&{name};")

    def handle_charref(self, name):
        self.out.append(f"&#{name};")

    def handle_comment(self, data):
        self.out.append(f"<!--{data}-->")

    def handle_decl(self, decl):
        self.out.append(f"<!{decl}>")

    def handle_pi(self, data):
        self.out.append(f"<?{data}>")


def anchor_mark(page):
    parser = SplicingParser(ROOT_ATTRIBUTES, [], PLACEHOLDER_ATTR)
    parser.feed(page)
    parser.close()
    parser.segments.append("".join(parser.out))
    return parser.segments, parser.placeholders


def anchor_transform(page):
    parser = SplicingParser(ROOT_ATTRIBUTES, ALL_ATTRIBUTES, None)
    parser.feed(page)
    parser.close()
    return "".join(parser.out)


def timings_of(page, calls):
    """Median seconds per call of both functions, on a new str each call and on the same str."""
    encoded = page.encode()
    fresh = encoded.decode  # a new str with the same text
    mark = lambda text: html_transform.mark_html(text, ROOT_ATTRIBUTES, PLACEHOLDER_ATTR)  # noqa: E731
    transform = lambda text: html_transform.transform_html(text, ROOT_ATTRIBUTES, ALL_ATTRIBUTES)  # noqa: E731
    same = fresh()
    return {
        "mark_html, new str": median_seconds(mark, calls, fresh),
        "mark_html, same str": median_seconds(lambda: mark(same), calls),
        "transform_html, new str": median_seconds(transform, calls, fresh),
        "transform_html, same str": median_seconds(lambda: transform(same), calls),
    }


def main():
    page = build_page()
    megabytes = len(page.encode()) / 1e6
    # Both sides must produce the same text; the transform writes void tags as `<x/>`.
    marked_segments, marked_placeholders = html_transform.mark_html(page, ROOT_ATTRIBUTES, PLACEHOLDER_ATTR)
    assert (marked_segments, [list(p[:2]) for p in marked_placeholders]) == anchor_mark(page)
    transformed, _ = html_transform.transform_html(page, ROOT_ATTRIBUTES, ALL_ATTRIBUTES)
    assert transformed.replace("/>", ">") == anchor_transform(page)

    fresh = page.encode().decode
    anchors = {
        "mark_html": best_seconds(anchor_mark, 5, fresh),
        "transform_html": best_seconds(anchor_transform, 5, fresh),
    }
    print(f"page: {megabytes:.2f} MB, {len(marked_placeholders)} placeholders")
    print(f"  {'HTMLParser mark':26s} {anchors['mark_html'] * 1e3:8.2f} ms  {megabytes / anchors['mark_html']:8.1f} MB/s")
    print(f"  {'HTMLParser transform':26s} {anchors['transform_html'] * 1e3:8.2f} ms  "
          f"{megabytes / anchors['transform_html']:8.1f} MB/s")
    pages = {
        "ASCII page": page,
        "UTF-16 page": page.replace("Figures are unaudited.", "Figures are unaudited \u2014 \u6570\u5b57."),
        "UTF-32 page": page.replace("Figures are unaudited.", "Figures are unaudited \U0001f600."),
    }
    print("ours is N times faster than HTMLParser")
    speeds = {}
    for label, text in pages.items():
        size = len(text.encode()) / 1e6
        print(f"{label} ({size:.2f} MB):")
        for name, seconds in timings_of(text, 30).items():
            anchor = anchors[name.split(",")[0]]
            fresh_input = name.endswith("new str")
            what = f"{name}, {label}"
            speeds[label, name] = size / seconds
            rate = figure(size / seconds, THROUGHPUT if fresh_input else None, what, unit=" MB/s", digits=1)
            ratio = figure(faster(seconds, anchor), AGAINST_HTMLPARSER if fresh_input else None, what, digits=1)
            print(f"  {name:26s} {seconds * 1e3:8.2f} ms  {rate:38} {ratio}")
    print("mark_html on a new wide str, its speed over the ASCII page's")
    for label in ("UTF-16 page", "UTF-32 page"):
        ratio = speeds[label, "mark_html, new str"] / speeds["ASCII page", "mark_html, new str"]
        print(f"  {label:26s} {figure(ratio, WIDE_AGAINST_ASCII, f'mark_html, new str, {label} over ASCII')}")


if __name__ == "__main__":
    run(main)
