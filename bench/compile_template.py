"""parse_template + compile_template against Jinja2's Environment().compile(source, raw=True).

Both sides go from template text to the Python source of the template's code: Jinja2 parses and
generates its render function, nelvo parses (with its checks) and generates generate_template().
The page is the dashboard of parse_template.py, written in each syntax; compile_template alone
(from a parsed Template) is timed as well.
"""
import jinja2

from nelvo_core._native import template_parser
from parse_template import JINJA_SECTION, NELVO_SECTION, best_seconds, build_page


def main():
    environment = jinja2.Environment()
    base_sections = 100
    print("parse_template + compile_template vs jinja2.Environment().compile(source, raw=True)")
    for scale in (1, 4, 16):
        nelvo = build_page(NELVO_SECTION, base_sections * scale)
        jinja = build_page(JINJA_SECTION, base_sections * scale)
        parsed = template_parser.parse_template(nelvo)
        generated = template_parser.compile_template(parsed)
        compile(generated, "<generated>", "exec")
        compile(environment.compile(jinja, raw=True), "<jinja>", "exec")
        repeat = max(3, 30 // scale)
        both = best_seconds(lambda: template_parser.compile_template(template_parser.parse_template(nelvo)), repeat)
        alone = best_seconds(lambda: template_parser.compile_template(parsed), repeat)
        theirs = best_seconds(lambda: environment.compile(jinja, raw=True), max(2, repeat // 5))
        kilobytes = len(nelvo.encode()) / 1e3
        print(f"  {scale:2d}x  {kilobytes:6.0f} KB  parse+compile {both * 1e3:7.2f} ms  "
              f"(compile_template alone {alone * 1e3:6.2f} ms)   jinja2 {theirs * 1e3:8.2f} ms   "
              f"ratio {theirs / both:6.1f}x")


if __name__ == "__main__":
    main()
