"""A template's lists of used variables and comments take memory in proportion to its text at
any depth: every level of a deep tree lists everything below it, yet no level copies it."""
import os
import subprocess
import sys

import pytest

from nelvo_core._native import template_parser as tp

SIBLINGS = 100_000


def nested(depth, siblings):
    """`depth` nested tags, each reading a variable and holding a comment, around `siblings`
    paragraphs that do the same."""
    return "<div>{{ y }}<!-- c -->" * depth + "<p>{{ x }}<!-- d --></p>" * siblings + "</div>" * depth


# Prints the growth of the peak resident size across one parse and compile, per byte of input.
# The peak is the process's own (VmHWM), which, unlike getrusage's, does not start from the
# parent's.
PEAK_SCRIPT = """
import sys
from nelvo_core._native import template_parser as tp
def peak():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
opening, sibling, closing = sys.argv[1:4]
depth, siblings = int(sys.argv[4]), int(sys.argv[5])
source = opening * depth + sibling * siblings + closing * depth
before = peak()
tp.compile_template(tp.parse_template(source))
print((peak() - before) * 1024 / len(source.encode()))
"""


# (opening, sibling, closing): nested tags that read and comment, and nested directives, each
# level of which compiles to a call listing the names read below it.
SHAPES = {
    "tags": ("<div>{{ y }}<!-- c -->", "<p>{{ x }}<!-- d --></p>", "</div>"),
    "directives": ('<div n-if="y">', "{{ y }}", "</div>"),
}


def peak_per_byte(shape, depth, siblings):
    # Under the sanitizer, its quarantine holds every freed block, so the peak would count memory
    # the allocator reuses: without it, the figures are the release build's.
    env = dict(os.environ)
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":quarantine_size_mb=0"
    output = subprocess.run([sys.executable, "-c", PEAK_SCRIPT, *SHAPES[shape], str(depth), str(siblings)],
                            check=True, capture_output=True, text=True, env=env).stdout
    return float(output)


def test_every_level_lists_what_it_holds():
    depth, siblings = 300, 1000
    template = tp.parse_template(nested(depth, siblings))
    node = template.elements[0]._0
    for level in range(depth):
        below = depth - level
        assert len(node.used_variables) == below + siblings
        assert len(node.comments) == below + siblings
        assert [token.content for token in node.used_variables[:2]] == ["y", "y" if below > 1 else "x"]
        node = node.body.elements[2]._0
    assert template == tp.parse_template(nested(depth, siblings))


@pytest.mark.parametrize("shape", SHAPES)
@pytest.mark.parametrize("depth", [511])
def test_deep_trees_over_many_siblings_parse_and_compile_in_linear_memory(shape, depth):
    shallow = peak_per_byte(shape, 1, SIBLINGS)
    deep = peak_per_byte(shape, depth, SIBLINGS)
    assert deep < 1.5 * shallow, (shallow, deep)
