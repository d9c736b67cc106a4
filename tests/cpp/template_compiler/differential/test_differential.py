"""Generated code in statements against the same body in one expression: both run against a
recording runtime, which logs every node call with its arguments in the order the calls are made.

The templates are those of the corpora (the fuzzers' seeds, and every string of the Python tests
and benchmarks that parses as a template) and deep shapes. Each is printed by the probe as
compile_template prints it, as one expression however deep, and in statements under small bounds,
so that every template of the corpora goes through the statement form. CPython runs the
statements; the one expression runs in CPython where it compiles and, however deep, in a small
evaluator of the expression's few forms, itself checked against CPython where both run.
"""
import ast
import io
import pathlib
import re
import tokenize

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[4]
SEED_DIRECTORIES = ["template", "format", "html"]
RUNTIME_CLASSES = ["ExprNode", "ElementAttrsNode", "ElementKeyNode", "StaticHtmlAttr", "ExprHtmlAttr",
                   "TemplateHtmlAttr", "FillDataBinding", "IfNode", "ForNode", "ComponentNode", "FillNode", "SlotNode"]
MOST_NESTED_BRACKETS = 48  # as compile_template prints


def corpus_templates():
    texts = set()
    for directory in SEED_DIRECTORIES:
        for path in sorted((ROOT / "tests" / "fuzz" / "seeds" / directory).iterdir()):
            texts.add(path.read_bytes().decode("utf-8", "replace"))
    for path in sorted([*(ROOT / "tests" / "python").glob("*.py"), *(ROOT / "bench").glob("*.py")]):
        for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"))):
            if isinstance(node, ast.Constant) and isinstance(node.value, str) and "<" in node.value:
                texts.add(node.value)
    return sorted(text for text in texts if text.encode("utf-8", "replace").decode() == text)  # UTF-8 only


DEEP_LEVELS = {
    "n-if": ('<p n-if="a">', "</p>"),
    "n-for": ('<li n-for="x{} in xs">', "</li>"),
    "n-if and n-for": ('<li n-if="c" n-for="x{} in xs">', "</li>"),
    "n-elif and n-else": ('<p n-if="a">{{{{ a }}}}', '</p><p n-elif="b">b</p><p n-else>c</p>'),
    "component": ('<n-card title="t" #n-key="k">', "</n-card>"),
    "fill and slot": ('<n-card><n-fill name="f"><n-slot name="s"/>', "</n-fill></n-card>"),
}


def deep_templates():
    return ["".join(opening.format(level) for level in range(depth)) + closing * depth
            for opening, closing in DEEP_LEVELS.values() for depth in (30, 200, 250)]


class RecordedNode:
    index = None


class Recording:
    """The runtime classes, each logging its calls; a node stands in later arguments as its
    place in the log, and every value is logged with its type, so that True is not 1."""

    def __init__(self):
        self.log = []
        self.classes = {name: self._class(name) for name in RUNTIME_CLASSES}

    def _class(self, name):
        recording = self

        class Node(RecordedNode):
            def __init__(self, *args):
                self.index = len(recording.log)
                recording.log.append((name, recording.form(args)))

        return Node

    def form(self, value):
        if isinstance(value, (tuple, list)):
            return (type(value).__name__, tuple(self.form(item) for item in value))
        if isinstance(value, RecordedNode):
            return ("node", value.index)
        return (type(value).__name__, value)


def run_in_cpython(generated, template):
    recording = Recording()
    scope = dict(recording.classes, source=template)
    exec(compile(generated, "<generated>", "exec"), scope)
    body = scope["generate_template"]()
    return recording.log + [("body", recording.form(body))]


TOKEN = re.compile(r'\s*(?:"""((?:[^"\\]|\\.)*)"""|"([^"]*)"|(\d+)|([A-Za-z_]\w*)|([()\[\],]))', re.S)
ESCAPES = {"\\\\": "\\", '\\"': '"', "\\r": "\r", "\\x00": "\0"}
HEAD, TAIL = "def generate_template():\n    body = ", "\n    return body\n"


def run_expression(generated, template):
    """The body of generated code in one expression, evaluated as CPython would, left to right
    and each call once its arguments are made, without its limits on nesting."""
    assert generated.startswith(HEAD) and generated.endswith(TAIL)
    text = generated[len(HEAD):-len(TAIL)]
    recording = Recording()
    names = dict(recording.classes, source=template)
    frames = [[None, []]]  # [opening (a call's class, "(" or "["), items]
    at = 0
    while at < len(text):
        match = TOKEN.match(text, at)
        assert match, text[at:at + 40]
        at = match.end()
        escaped, plain, number, name, mark = match.groups()
        items = frames[-1][1]
        if escaped is not None:
            items.append(re.sub(r'\\\\|\\"|\\r|\\x00', lambda found: ESCAPES[found[0]], escaped))
        elif plain is not None:
            items.append(plain)
        elif number is not None:
            items.append(int(number))
        elif name is not None:
            if text.startswith("(", at):
                frames.append([names[name], []])
                at += 1
            else:
                items.append({"True": True, "False": False}.get(name, names.get(name)))
        elif mark in "([":
            frames.append([mark, []])
        elif mark in ")]":
            opening, made = frames.pop()
            frames[-1][1].append(list(made) if opening == "[" else tuple(made) if opening == "(" else opening(*made))
    (body,) = frames[0][1]
    return recording.log + [("body", recording.form(body))]


def most_nested(generated):
    depth = most = 0
    for token in tokenize.generate_tokens(io.StringIO(generated).readline):
        if token.type == tokenize.OP and token.string in "([":
            depth += 1
            most = max(most, depth)
        elif token.type == tokenize.OP and token.string in ")]":
            depth -= 1
    return most


def check(probe, templates):
    compared = 0
    for template, result in zip(templates, probe.run(templates)):
        if not result["ok"]:
            continue
        generated, expression = result["generated"], result["expression"]
        expected = run_expression(expression, template)
        if most_nested(expression) <= MOST_NESTED_BRACKETS:
            assert generated == expression, template  # shallow code is printed as it always was
            assert run_in_cpython(expression, template) == expected, template
        else:
            assert most_nested(generated) <= MOST_NESTED_BRACKETS, template
        assert run_in_cpython(generated, template) == expected, template
        for bound, statements in result["statements"].items():
            assert most_nested(statements) <= int(bound), (bound, template)
            assert run_in_cpython(statements, template) == expected, (bound, template)
        compared += 1
    return compared


def test_corpus_templates_make_the_same_calls_in_statements(probe):
    templates = corpus_templates()
    compared = check(probe, templates)
    assert compared > 1000, compared


def test_deep_templates_make_the_same_calls_in_statements(probe):
    templates = deep_templates()
    assert check(probe, templates) == len(templates)
