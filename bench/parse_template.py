"""parse_template against Jinja2's Environment().parse on the same page written in each syntax.

The page is a realistic dashboard: a head with a title and a style, then repeated sections with
conditionals, loops over rows with attribute expressions, interpolations with filters or calls,
template comments, a component with fills, markup comments and plain markup. The Jinja2 page says
the same things in Jinja's syntax (`{% if %}`, `{% for %}`, `{{ }}`, `{% call %}` for the
component). Both parsers build a syntax tree and check nothing at run time; both are timed on
1x, 4x and 16x copies of the sections to show how they scale.

When build/bench/parse_template_bench exists, the same pages are also timed through
parse_template_source alone, without the Python call (the tree is destroyed either way).
Goal: ours at least 30 times faster than Jinja2 at every scale.
"""
import os
import subprocess
import tempfile

try:
    import jinja2
except ImportError:  # the peer is optional in a smoke run (python3-jinja2: `make bench-deps`)
    jinja2 = None

from _report import at_least, faster, figure, run, sizes
from _timing import best_seconds
from nelvo_core._native import template_parser

HEAD = """<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <title>{{ page.title }} - {{ site.name }}</title>
  <style>.card { margin: 0 } .row--active { font-weight: bold }</style>
</head>
<body class="page">
"""

TAIL = """<footer class="site-footer"><p>&copy; {{ site.owner }}</p></footer>
</body>
</html>
"""

NELVO_SECTION = """<section class="card" id="s{n}" n-data-region="region_{n}.code">
  {# section {n}: regional results #}
  <header class="card__header">
    <h2 class="card__title">{{ region_{n}.name }} &mdash; Q{{ quarter }}</h2>
    <nav n-if="user.can_export"><a href="/report/{n}/export" n-class="export_class">Export</a></nav>
  </header>
  <!-- body of section {n} -->
  <table class="data">
    <thead><tr><th>Month</th><th>Units</th><th>Change</th></tr></thead>
    <tbody>
      <tr n-for="row in region_{n}.rows" n-class="row.css_class"><td>{{ row.month }}</td>
        <td>{{ format_units(row.units) }}</td><td n-title="row.note">{{ row.change * 100 }}%</td></tr>
    </tbody>
  </table>
  <n-if cond="region_{n}.alerts">
    <ul class="alerts"><n-for each="alert in region_{n}.alerts"><li>{{ alert.text }}</li></n-for></ul>
  </n-if>
  <n-else><p class="muted">No alerts for {{ region_{n}.name }}.</p></n-else>
  <n-card n-heading="region_{n}.name">
    <n-fill name="footer"><a n-href="region_{n}.link">Details</a></n-fill>
  </n-card>
  <p class="footnote">Figures are unaudited.<br>Totals may not add up.</p>
</section>
"""

JINJA_SECTION = """<section class="card" id="s{n}" data-region="{{ region_{n}.code }}">
  {# section {n}: regional results #}
  <header class="card__header">
    <h2 class="card__title">{{ region_{n}.name }} &mdash; Q{{ quarter }}</h2>
    {% if user.can_export %}<nav><a href="/report/{n}/export" class="{{ export_class }}">Export</a></nav>{% endif %}
  </header>
  <!-- body of section {n} -->
  <table class="data">
    <thead><tr><th>Month</th><th>Units</th><th>Change</th></tr></thead>
    <tbody>
      {% for row in region_{n}.rows %}<tr class="{{ row.css_class }}"><td>{{ row.month }}</td>
        <td>{{ format_units(row.units) }}</td><td title="{{ row.note }}">{{ row.change * 100 }}%</td></tr>{% endfor %}
    </tbody>
  </table>
  {% if region_{n}.alerts %}
    <ul class="alerts">{% for alert in region_{n}.alerts %}<li>{{ alert.text }}</li>{% endfor %}</ul>
  {% else %}<p class="muted">No alerts for {{ region_{n}.name }}.</p>{% endif %}
  {% call card(heading=region_{n}.name) %}
    <a href="{{ region_{n}.link }}">Details</a>
  {% endcall %}
  <p class="footnote">Figures are unaudited.<br>Totals may not add up.</p>
</section>
"""


def build_page(section, sections):
    return HEAD + "".join(section.replace("{n}", str(n)) for n in range(sections)) + TAIL


BENCH_EXECUTABLES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build", "bench")
CPP_BENCH = os.path.join(BENCH_EXECUTABLES, "parse_template_bench")


def cpp_milliseconds(pages, executable=CPP_BENCH):
    """Best milliseconds of the C++ benchmark `executable` per page, or None without it."""
    if not os.path.exists(executable):
        return None
    with tempfile.TemporaryDirectory() as directory:
        paths = []
        for index, page in enumerate(pages):
            path = os.path.join(directory, f"page{index}.html")
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(page)
            paths.append(path)
        output = subprocess.run([executable, *paths], check=True, capture_output=True, text=True).stdout
    return [float(line.split()[1]) for line in output.strip().splitlines()]


AGAINST_JINJA = at_least(30)


def main():
    environment = jinja2.Environment() if jinja2 is not None else None
    base_sections = 100
    print("parse_template vs jinja2.Environment().parse; ours is N times faster")
    scales = sizes((1, 4, 16))
    for scale in scales:
        nelvo = build_page(NELVO_SECTION, base_sections * scale)
        jinja = build_page(JINJA_SECTION, base_sections * scale)
        template = template_parser.parse_template(nelvo)
        assert len(template.used_variables) > base_sections * scale
        repeat = max(3, 30 // scale)
        ours = best_seconds(lambda: template_parser.parse_template(nelvo), repeat)
        kilobytes = len(nelvo.encode()) / 1e3
        if environment is None:
            print(f"  {scale:2d}x  {kilobytes:8.0f} KB  parse_template {ours * 1e3:8.2f} ms (jinja2 is not installed)")
            continue
        environment.parse(jinja)
        theirs = best_seconds(lambda: environment.parse(jinja), max(2, repeat // 5))
        print(f"  {scale:2d}x  {kilobytes:8.0f} KB  parse_template {ours * 1e3:8.2f} ms "
              f"({len(nelvo.encode()) / ours / 1e6:6.1f} MB/s)   jinja2 {theirs * 1e3:8.2f} ms   "
              f"ours faster {figure(faster(ours, theirs), AGAINST_JINJA, f'{scale}x page', digits=1)}")
    cpp = cpp_milliseconds([build_page(NELVO_SECTION, base_sections * scale) for scale in scales])
    if cpp is not None:
        print("parse_template_source alone (C++, no Python objects): " +
              "   ".join(f"{scale}x {milliseconds:.2f} ms" for scale, milliseconds in zip(scales, cpp)))


if __name__ == "__main__":
    run(main)
