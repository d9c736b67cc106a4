"""Templates of one shape at two sizes, 1x and 8x: parse_template + compile_template must take
at most ten times as long for eight times the input (no shape may be quadratic).

The shapes are those that once were: one n-for with many loop names, one fill binding many
names, many nested loops of many names each, a directive reading many names over a body
reading many, and many nested directives over a body reading many; with many siblings, many
attributes and long expressions. Times are the best CPU time of several runs, so that other
work on the machine does not distort the ratios.
"""
import time

from _report import at_most, figure, run
from _timing import best_seconds
from nelvo_core._native import template_parser


def names(count, prefix="a"):
    return ", ".join(f"{prefix}{index}" for index in range(count))


SHAPES = {
    "n-for with k loop names": (1000, lambda k: f'<n-for each="({names(k)}) in xs">{{{{ a0 }}}}</n-for>'),
    "fill data with k names": (
        1000, lambda k: f'<n-card><n-fill name="row" data="{{ {names(k)} }}">{{{{ a0 }}}}</n-fill></n-card>'),
    "k nested n-for of 200 names": (
        8, lambda k: "".join(f'<n-for each="({names(200, f"v{depth}_")}) in xs">' for depth in range(k)) + "x" +
        "</n-for>" * k),
    "directive reading k names": (
        500, lambda k: f'<div n-if="f({names(k)})">' + "".join(f"{{{{ y{i} }}}}" for i in range(k)) + "</div>"),
    "k nested n-if over 200k reads": (
        60, lambda k: '<div n-if="y">' * k + "{{ y }}" * (200 * k) + "</div>" * k),
    "k siblings": (1000, lambda k: "<div>" + "<p>{{ x }}</p>" * k + "</div>"),
    "k attributes": (300, lambda k: "<div " + " ".join(f'a{i}="v"' for i in range(k)) + "></div>"),
    "expression of k names": (1000, lambda k: "{{ f(" + names(k, "x") + ") }}"),
}
LINEAR = at_most(10)  # 8x the input in at most 10x the time


def main():
    print("parse_template + compile_template, 1x and 8x of each shape; 8x time over 1x time")
    print(f"  {'shape':30s} {'1x KB':>7} {'1x ms':>8} {'8x ms':>8}  8x/1x")
    for name, (base, make) in SHAPES.items():
        small, large = make(base), make(base * 8)
        times = [best_seconds(lambda source=source: template_parser.compile_template(
            template_parser.parse_template(source)), 5, clock=time.process_time) for source in (small, large)]
        print(f"  {name:30s} {len(small.encode()) / 1e3:7.1f} {times[0] * 1e3:8.2f} {times[1] * 1e3:8.2f}  "
              f"{figure(times[1] / times[0], LINEAR, name, digits=1)}")


if __name__ == "__main__":
    run(main)
