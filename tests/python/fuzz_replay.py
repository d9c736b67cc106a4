"""Replays fuzzing findings through the Python entry points of their front end.

Run as a worker: `fuzz_replay.py FRONT_END FILE...` writes "begin FILE" before each input and
"end FILE" after it, so the caller can time each input and name the one that hung or crashed.
A front end's entry points may refuse an input with their documented exception; a property the
harness checks (a formatted page formats to itself) is checked here too.
"""
import pathlib
import sys

from nelvo_core._native import html_transform, safe_eval, template_formatter, template_parser

from fuzz_replay_i18n import FRAMED_REPLAYS

REFUSALS = (SyntaxError, ValueError)


def python_expression(text):
    try:
        safe_eval.safe_eval(text)
    except REFUSALS:
        pass


def template(text):
    try:
        parsed = template_parser.parse_template(text)
    except REFUSALS:
        return
    try:
        template_parser.compile_template(parsed)
    except REFUSALS:
        pass


def format(text):
    try:
        formatted = template_formatter.format_template(text)
    except template_formatter.TemplateFormatError:
        formatted = None
    if formatted is not None:
        assert template_formatter.format_template(formatted) == formatted, "the output does not format to itself"
    try:
        plan = template_formatter.prepare_embedded_format(text)
    except template_formatter.TemplateFormatError:
        return
    unchanged = [("formatted", plan.id, request[0], request[4], "id@1", None) for request in plan.requests]
    try:
        template_formatter.finish_embedded_format(plan, unchanged)
    except template_formatter.TemplateFormatError:
        pass


def html(text):
    for call in (lambda: html_transform.mark_html(text, ["data-root"], "data-placeholder"),
                 lambda: html_transform.transform_html(text, ["data-root"], ["data-all"]),
                 lambda: html_transform.transform_html(text, ["data-root"], ["data-all"], check_end_names=True)):
        try:
            call()
        except REFUSALS:
            pass


def js(text):
    template_parser.analyze_browser_source(text, "expression")
    template_parser.analyze_browser_source(text, "statement")
    template_parser.analyze_component_source(text)
    template_parser.analyze_component_scope_writes(text)


# Front end (the directory name under tests/fuzz_corpus/) -> its replay.
REPLAYS = {"python_expression": python_expression, "template": template, "format": format, "html": html, "js": js,
           **FRAMED_REPLAYS}


def main(front_end, paths):
    replay = REPLAYS[front_end]
    for path in paths:
        print("begin", path, flush=True)
        data = pathlib.Path(path).read_bytes()
        replay(data if front_end in FRAMED_REPLAYS else data.decode("utf-8"))
        print("end", path, flush=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
