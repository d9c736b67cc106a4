"""Peak memory of parse_template, of parse_template + compile_template, and of Jinja2's
Environment().parse on the dashboard page of parse_template.py written in each syntax, at 1x, 4x
and 16x. Each figure is the growth of the peak resident size of a fresh interpreter across the
call (Python objects included), in bytes per byte of the nelvo page.
"""
from _peak_memory import peak_bytes
from parse_template import JINJA_SECTION, NELVO_SECTION, build_page

SETUP = """
import jinja2
from nelvo_core._native import template_parser
from parse_template import JINJA_SECTION, NELVO_SECTION, build_page
nelvo = build_page(NELVO_SECTION, {sections})
jinja = build_page(JINJA_SECTION, {sections})
environment = jinja2.Environment()
"""

CALLS = {
    "parse_template": "template_parser.parse_template(nelvo)",
    "parse+compile": "template_parser.compile_template(template_parser.parse_template(nelvo))",
    "jinja2 parse": "environment.parse(jinja)",
}


def main():
    base_sections = 100
    print("peak memory, bytes per byte of input (fresh interpreter per figure)")
    print(f"  {'scale':>5} {'KB':>7} " + " ".join(f"{name:>15}" for name in CALLS) +
          "   parse/jinja  parse+compile/jinja")
    for scale in (1, 4, 16):
        sections = base_sections * scale
        size = len(build_page(NELVO_SECTION, sections).encode())
        setup = SETUP.format(sections=sections)
        per_byte = {name: peak_bytes(setup, call) / size for name, call in CALLS.items()}
        jinja = per_byte["jinja2 parse"]
        print(f"  {scale:4d}x {size / 1e3:7.0f} " + " ".join(f"{value:15.1f}" for value in per_byte.values()) +
              f"   {per_byte['parse_template'] / jinja:11.2f}  {per_byte['parse+compile'] / jinja:19.2f}")
    # The Jinja2 page is about the same length as the nelvo one.
    print(f"  (Jinja2 page / nelvo page: {len(build_page(JINJA_SECTION, 100)) / len(build_page(NELVO_SECTION, 100)):.2f})")


if __name__ == "__main__":
    main()
