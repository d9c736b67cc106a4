"""The safe helper model of examples/sandbox_helpers.py against the known ways out of a sandbox
built on the rewrite: frame walks from a generator, format strings that read attributes, and
keyword arguments named like the helpers' own parameters."""
import pytest
import sandbox_helpers

from nelvo_core._native import safe_eval

SECRET = "the secret"
FRAME_WALK = "[*(g := (g.gi_frame.f_back.f_back.f_builtins['__import__']('os').getpid() for _ in [1]))]"


def greet():
    return "hello"


def evaluate(source, helpers=None, **context):
    scope = {"__builtins__": {}, **(helpers or sandbox_helpers.HELPERS), "context": dict(context), "source": source}
    return eval(safe_eval.safe_eval(source), scope)


@pytest.mark.parametrize("source, refused", [
    (FRAME_WALK, "gi_frame"),
    ("[*(g := (g.gi_code for _ in [1]))]", "gi_code"),
    ("greet.__globals__['SECRET']", "__globals__"),
    ("'{0.__globals__[SECRET]}'.format(greet)", "format"),
    ("'{f.__globals__[SECRET]}'.format_map({'f': greet})", "format_map"),
    ("text.format(greet)", "format"),
    ("kind.format('{0.__globals__}', greet)", "format"),
    ("greet._private", "_private"),
    ("(lambda: 1).__code__", "__code__"),
])
def test_the_model_refuses_the_ways_out(source, refused):
    with pytest.raises(sandbox_helpers.SandboxError, match=f"attribute '{refused}' is not available"):
        evaluate(source, greet=greet, text="{0.__globals__}", kind=str)


def test_refusing_only_private_names_lets_a_frame_walk_reach_the_builtins():
    def attribute(context, source, position, value, name, /):
        if name.startswith("_"):
            raise sandbox_helpers.SandboxError(name)
        return getattr(value, name)

    helpers = sandbox_helpers.HELPERS | {"attribute": attribute}
    reached = evaluate("[*(g := (g.gi_frame.f_back.f_back.f_builtins for _ in [1]))]", helpers)
    assert "__import__" in reached[0]


@pytest.mark.parametrize("source, expected", [
    ("dict(source=1, context=2, position=3, function=4, value=5, name=6)",
     {"source": 1, "context": 2, "position": 3, "function": 4, "value": 5, "name": 6}),
    ("f'{text:>{width}}|{width!r}'", "{0.__globals__}|4"),
    ("'a, b'.split(', ')[-1].upper()", "B"),
    ("(total := width * 2) + total", 16),
])
def test_the_model_computes_what_python_computes(source, expected):
    values = {"dict": dict, "text": "{0.__globals__}", "width": 4}
    assert eval(source, {"__builtins__": {}}, dict(values)) == expected
    assert evaluate(source, **values) == expected
