"""Peak memory of parse_template, of parse_template + compile_template, and of Jinja2's
Environment().parse on the dashboard page of parse_template.py written in each syntax, at 1x, 4x
and 16x. Each figure is the growth of the peak resident size of a fresh interpreter across the
call (Python objects included), in bytes per byte of the nelvo page. Goals: parse_template takes
at least 2 times less memory than Jinja2's parse, parse + compile no more than it.
"""
from _peak_memory import peak_bytes
from _report import at_least, figure, less_memory, run, sizes
from parse_template import JINJA_SECTION, NELVO_SECTION, build_page, jinja2

SETUP = """
from nelvo_core._native import template_parser
from parse_template import JINJA_SECTION, NELVO_SECTION, build_page, jinja2
nelvo = build_page(NELVO_SECTION, {sections})
jinja = build_page(JINJA_SECTION, {sections})
environment = jinja2.Environment() if jinja2 is not None else None
"""

CALLS = {
    "parse_template": "template_parser.parse_template(nelvo)",
    "parse+compile": "template_parser.compile_template(template_parser.parse_template(nelvo))",
    "jinja2 parse": "environment.parse(jinja)",
}
PARSE_AGAINST_JINJA = at_least(2)
PARSE_COMPILE_AGAINST_JINJA = at_least(1)


def main():
    base_sections = 100
    print("peak memory, bytes per byte of input (fresh interpreter per figure); ours takes N times less memory "
          "than jinja2's parse")
    print(f"  {'scale':>5} {'KB':>7} " + " ".join(f"{name:>15}" for name in CALLS) +
          f"   {'parse_template, less':29} parse+compile, less")
    for scale in sizes((1, 4, 16)):
        sections = base_sections * scale
        size = len(build_page(NELVO_SECTION, sections).encode())
        setup = SETUP.format(sections=sections)
        per_byte = {name: peak_bytes(setup, call) / size for name, call in CALLS.items()
                    if jinja2 is not None or name != "jinja2 parse"}
        if jinja2 is None:  # a smoke run without the peer
            print(f"  {scale:4d}x {size / 1e3:7.0f} " + " ".join(f"{value:15.1f}" for value in per_byte.values()))
            continue
        jinja = per_byte["jinja2 parse"]
        parse = figure(less_memory(per_byte["parse_template"], jinja), PARSE_AGAINST_JINJA, f"{scale}x parse_template")
        both = figure(less_memory(per_byte["parse+compile"], jinja), PARSE_COMPILE_AGAINST_JINJA,
                      f"{scale}x parse+compile")
        print(f"  {scale:4d}x {size / 1e3:7.0f} " + " ".join(f"{value:15.1f}" for value in per_byte.values()) +
              f"   {parse:29} {both}")
    # The Jinja2 page is about the same length as the nelvo one.
    print(f"  (Jinja2 page / nelvo page: {len(build_page(JINJA_SECTION, 100)) / len(build_page(NELVO_SECTION, 100)):.2f})")


if __name__ == "__main__":
    run(main)
