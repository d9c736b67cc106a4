"""The embedded-format round trip against one format_template, on the same page.

The page is the dashboard of parse_template.py (its head holds a style body) with a script body
added before the end of the body, at 1x, 4x and 16x. One round trip is prepare_embedded_format
followed by finish_embedded_format with every reply "unchanged": it formats the page, reparses
it and runs the structural pass once more to find the bodies, then formats the composed text
again to prove it stable. It is timed against one format_template of the same page, both
through the Python call with a fresh str per call, taking turns. Prints milliseconds (best of
runs) and the round trip's time over format_template's (goal: at most 2.5).

Then a growth shape: a chain of n script elements, each after the end tag of the body before
through a start tag broken over lines, finished with every body given back as offered, at n and
8n (best CPU time of 3; goal: at most 10 times, the page being 8 times larger). Framing each
body moves every element after it, so a layout round per element would grow with the square.
"""
import time

from _report import SMOKE, at_most, figure, run, sizes
from _timing import best_seconds, best_seconds_in_turns
from parse_template import NELVO_SECTION, build_page
from nelvo_core._native import template_formatter

SCRIPT = """<script type="module">
  import { chart } from "/static/chart.js";
  for (const element of document.querySelectorAll(".card")) {
    chart(element, { kind: "bars", height: 120 });
  }
</script>
"""
BASE_SECTIONS = 100  # as in parse_template.py
SCALES = sizes((1, 4, 16))
ROUND_TRIP_OVER_FORMAT = at_most(2.5)
LINK = "<a class='a-rather-long-class-name another-class' href='https://example.com/some/long/path/to/a/page.html'>y</a>"
CHAIN_LENGTH = 4 if SMOKE else 32
GROWTH_AT_8N = at_most(10)


def page_with_script(sections):
    return build_page(NELVO_SECTION, sections).replace("</body>", SCRIPT + "</body>")


def round_trip(page):
    plan = template_formatter.prepare_embedded_format(page)
    replies = [("unchanged", plan.id, request[0], None, None, None) for request in plan.requests]
    return template_formatter.finish_embedded_format(plan, replies)


def main():
    print("prepare + finish (all unchanged) vs one format_template, milliseconds, best of runs")
    print(f"{'page':>6} {'bytes':>9} {'requests':>8} {'format':>9} {'round trip':>10}  round trip / format")
    for scale in SCALES:
        page = page_with_script(BASE_SECTIONS * scale)
        requests = len(template_formatter.prepare_embedded_format(page).requests)
        composed = round_trip(page)[0]
        assert composed == template_formatter.format_template(page)
        fresh = lambda: "".join(list(page))  # a new str each call: no cached UTF-8 form is reused
        format_seconds, trip_seconds = best_seconds_in_turns(
            [lambda: template_formatter.format_template(fresh()), lambda: round_trip(fresh())],
            5 if scale < 16 else 2)
        ratio = figure(trip_seconds / format_seconds, ROUND_TRIP_OVER_FORMAT, f"{scale}x page")
        print(f"{str(scale) + 'x':>6} {len(page.encode()):>9} {requests:>8} {1000 * format_seconds:9.2f} "
              f"{1000 * trip_seconds:10.2f}  {ratio}")


def chain_of_bodies(n):
    return "<div>\n  <div>\n    <p>x" + f"<script>\nf();\n</script>{LINK}" * n + "</p>\n  </div>\n</div>"


def finish_as_offered(page):
    plan = template_formatter.prepare_embedded_format(page)
    replies = [("formatted", plan.id, request[0], request[4], None, None) for request in plan.requests]
    return template_formatter.finish_embedded_format(plan, replies)


def chain_growth():
    print("\ngrowth: a chain of bodies, each moving the next element, finished as offered (best CPU time of 3)")
    small, large = chain_of_bodies(CHAIN_LENGTH), chain_of_bodies(8 * CHAIN_LENGTH)
    small_seconds = best_seconds(finish_as_offered, 3, lambda: small, clock=time.process_time)
    large_seconds = best_seconds(finish_as_offered, 3, lambda: large, clock=time.process_time)
    ratio = figure(large_seconds / max(small_seconds, 1e-6), GROWTH_AT_8N, "chain of bodies at 8n", digits=1)
    print(f"  n={CHAIN_LENGTH}: {1000 * small_seconds:.2f} ms, 8n: {1000 * large_seconds:.2f} ms, 8n against n {ratio}")


if __name__ == "__main__":
    run(lambda: (main(), chain_growth()))
