"""Prints, for each input of the fuzzers' seed corpora, a digest of everything its front end's
entry points return for it (results, and the type and text of each refusal): two runs print the
same lines when no output depends on anything but the input.

Run as a worker: `seed_outputs.py FRONT_END...` writes one line "FRONT_END FILE DIGEST" per input.
"""
import hashlib
import json
import pathlib
import sys

from nelvo_core._native import html_transform, i18n, safe_eval, template_formatter, template_parser

from fuzz_replay_i18n import CATALOG_PLACES, catalog_request, text_of

SEEDS = pathlib.Path(__file__).resolve().parents[1] / "fuzz" / "seeds"


def outcome(call):
    try:
        return repr(call())
    except Exception as error:  # every refusal is an output too
        return f"{type(error).__name__}: {error}"


def template(text):
    parsed = []

    def parse():
        parsed.append(template_parser.parse_template(text))
        return [sorted(name.content for name in parsed[0].used_variables)]

    return [outcome(parse), outcome(lambda: template_parser.compile_template(parsed[0]) if parsed else None)]


def format(text):
    plan = []

    def prepare():
        plan.append(template_formatter.prepare_embedded_format(text))
        return plan[0].requests

    return [outcome(lambda: template_formatter.format_template(text)), outcome(prepare)]


def catalog_compile(data):
    text = text_of(data[1:])
    if not data or text is None:
        return []
    request = text if data[0] & 1 else catalog_request(list(zip(CATALOG_PLACES, text.split("\0"))), bool(data[0] & 4))
    compiled = []

    def compile_request():
        compiled.append(i18n.CatalogCompiler().compile(request))
        return compiled[0].artifact_json()

    results = [outcome(compile_request), outcome(lambda: i18n.CatalogCompiler().compile_link_unit(request))]
    if compiled:
        for locale, outputs in json.loads(compiled[0].artifact_json())["manifest"].items():
            for output, entry in outputs.items():
                message_id, _, attribute = output.partition(".")
                arguments = json.dumps({name: ["str", "x"] for name in entry["contract"]})
                results.append(outcome(lambda: compiled[0].format(locale, message_id, arguments, attribute or None)))
    return results


FRONT_ENDS = {
    "python_expression": lambda text: [outcome(lambda: safe_eval.safe_eval(text))],
    "template": template,
    "format": format,
    "html": lambda text: [outcome(lambda: html_transform.mark_html(text, ["data-root"], "data-placeholder")),
                          outcome(lambda: html_transform.transform_html(text, ["data-root"], ["data-all"]))],
    "js": lambda text: [outcome(lambda: template_parser.analyze_browser_source(text, "expression")),
                        outcome(lambda: template_parser.analyze_browser_source(text, "statement")),
                        outcome(lambda: template_parser.analyze_component_source(text)),
                        outcome(lambda: template_parser.analyze_component_scope_writes(text))],
    "catalog_compile": catalog_compile,
}


def main(front_ends):
    for front_end in front_ends:
        for path in sorted((SEEDS / front_end).iterdir()):
            data = path.read_bytes()
            text = data if front_end == "catalog_compile" else data.decode("utf-8", errors="replace")
            digest = hashlib.sha256("\0".join(FRONT_ENDS[front_end](text)).encode("utf-8", "surrogatepass"))
            print(front_end, path.name, digest.hexdigest(), flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
