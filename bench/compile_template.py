"""parse_template + compile_template against Jinja2's Environment().compile(source, raw=True).

Both sides go from template text to the Python source of the template's code: Jinja2 parses and
generates its render function, nelvo parses (with its checks) and generates generate_template().
The page is the dashboard of parse_template.py, written in each syntax; compile_template alone
(from a parsed Template) is timed as well, and, when build/bench/compile_template_bench exists,
the same steps without the Python call. Goal: ours at least 30 times faster than Jinja2.
"""
import os

try:
    import jinja2
except ImportError:  # the peer is optional in a smoke run (python3-jinja2: `make bench-deps`)
    jinja2 = None

from _report import at_least, faster, figure, run, sizes
from _timing import best_seconds
from nelvo_core._native import template_parser
from parse_template import BENCH_EXECUTABLES, JINJA_SECTION, NELVO_SECTION, build_page, cpp_milliseconds


AGAINST_JINJA = at_least(30)


def main():
    environment = jinja2.Environment() if jinja2 is not None else None
    base_sections = 100
    print("parse_template + compile_template vs jinja2.Environment().compile(source, raw=True); "
          "ours is N times faster")
    scales = sizes((1, 4, 16))
    for scale in scales:
        nelvo = build_page(NELVO_SECTION, base_sections * scale)
        jinja = build_page(JINJA_SECTION, base_sections * scale)
        parsed = template_parser.parse_template(nelvo)
        generated = template_parser.compile_template(parsed)
        compile(generated, "<generated>", "exec")
        repeat = max(3, 30 // scale)
        both = best_seconds(lambda: template_parser.compile_template(template_parser.parse_template(nelvo)), repeat)
        alone = best_seconds(lambda: template_parser.compile_template(parsed), repeat)
        kilobytes = len(nelvo.encode()) / 1e3
        if environment is None:
            print(f"  {scale:2d}x  {kilobytes:6.0f} KB  parse+compile {both * 1e3:7.2f} ms  "
                  f"(compile_template alone {alone * 1e3:6.2f} ms)   jinja2 is not installed")
            continue
        compile(environment.compile(jinja, raw=True), "<jinja>", "exec")
        theirs = best_seconds(lambda: environment.compile(jinja, raw=True), max(2, repeat // 5))
        print(f"  {scale:2d}x  {kilobytes:6.0f} KB  parse+compile {both * 1e3:7.2f} ms  "
              f"(compile_template alone {alone * 1e3:6.2f} ms)   jinja2 {theirs * 1e3:8.2f} ms   "
              f"ours faster {figure(faster(both, theirs), AGAINST_JINJA, f'{scale}x page', digits=1)}")
    cpp = cpp_milliseconds([build_page(NELVO_SECTION, base_sections * scale) for scale in scales],
                           os.path.join(BENCH_EXECUTABLES, "compile_template_bench"))
    if cpp is not None:
        print("compile_template alone in C++ (compile, print, release; no Python objects): " +
              "   ".join(f"{scale}x {milliseconds:.2f} ms" for scale, milliseconds in zip(scales, cpp)))


if __name__ == "__main__":
    run(main)
