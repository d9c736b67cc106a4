"""Walking a parsed template from Python: a plain recursive visitor over `body.elements` of a
500-deep, 2000-wide tree, and 200 reads of `t.elements[i]` on a template of 12,000 elements.
Getters share the records they read, so both cost in proportion to the objects they return.
Peak memory is measured in a fresh interpreter (see _peak_memory.py). Goal: the visitor under
50 ms and 50 MB.
"""
import sys
import time

from _peak_memory import peak_bytes
from _report import at_most, figure, run
from nelvo_core._native import template_parser

WIDE_DEEP = "'<div>' * 500 + '<p>x</p>' * 2000 + '</div>' * 500"
MANY = "'<p>{{ x }}</p>' * 12000"

VISITOR = """
import sys
from nelvo_core._native import template_parser
sys.setrecursionlimit(10000)
template = template_parser.parse_template({source})
def visit(elements):
    count = 0
    for element in elements:
        count += 1
        node = element._0
        if isinstance(node, template_parser.Node.WithBody):
            count += visit(node.body.elements)
    return count
"""


def main():
    namespace = {}
    exec(VISITOR.format(source=WIDE_DEEP), namespace)
    sys.setrecursionlimit(10000)
    start = time.perf_counter()
    visited = namespace["visit"](namespace["template"].elements)
    visit_seconds = time.perf_counter() - start
    visit_peak = peak_bytes(VISITOR.format(source=WIDE_DEEP), "visit(template.elements)")
    print(f"recursive visitor over {len(eval(WIDE_DEEP)) / 1e3:.1f} KB ({visited} elements): "
          f"{figure(visit_seconds * 1e3, at_most(50, ' ms'), 'visitor time')}, "
          f"peak {figure(visit_peak / 1e6, at_most(50, ' MB'), 'visitor peak memory', digits=1)}")

    template = template_parser.parse_template(eval(MANY))
    start = time.perf_counter()
    for index in range(200):
        template.elements[index]
    reads_seconds = time.perf_counter() - start
    print(f"200 reads of t.elements[i] on {len(eval(MANY)) / 1e3:.0f} KB: {reads_seconds * 1e3:.1f} ms "
          f"(each read makes the whole list of {len(template.elements)} elements)")


if __name__ == "__main__":
    run(main)
