"""Every analysis result of the module on PYTHONPATH for a list of inputs: the other half of
differential.py, run once per module so that two builds of `nelvo_core` never meet in one process.

Usage: analysis_dump.py INPUTS.json RESULTS.json, INPUTS being [[mode, text], ...] with mode
"expression", "statement" (analyze_browser_source) or "component" (analyze_component_source and
analyze_component_scope_writes).
"""
import json
import sys

from nelvo_core._native import template_parser


def result(mode, text):
    if mode == "component":
        ok, free, parameters, writes = template_parser.analyze_component_source(text)
        return [ok, free, parameters, writes, template_parser.analyze_component_scope_writes(text)]
    return list(template_parser.analyze_browser_source(text, mode))


def main():
    inputs_path, results_path = sys.argv[1:]
    with open(inputs_path, encoding="utf-8") as inputs:
        cases = json.load(inputs)
    with open(results_path, "w", encoding="utf-8") as results:
        json.dump([result(mode, text) for mode, text in cases], results)


if __name__ == "__main__":
    main()
