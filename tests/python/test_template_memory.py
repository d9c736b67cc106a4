"""A template's lists of used variables and comments take memory in proportion to its text at
any depth: every level of a deep tree lists everything below it, yet no level copies it."""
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
depth, siblings = int(sys.argv[1]), int(sys.argv[2])
source = "<div>{{ y }}<!-- c -->" * depth + "<p>{{ x }}<!-- d --></p>" * siblings + "</div>" * depth
before = peak()
tp.compile_template(tp.parse_template(source))
print((peak() - before) * 1024 / len(source.encode()))
"""


def peak_per_byte(depth, siblings):
    output = subprocess.run([sys.executable, "-c", PEAK_SCRIPT, str(depth), str(siblings)], check=True,
                            capture_output=True, text=True).stdout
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


@pytest.mark.parametrize("depth", [511])
def test_deep_trees_over_many_siblings_parse_and_compile_in_linear_memory(depth):
    shallow = peak_per_byte(1, SIBLINGS)
    deep = peak_per_byte(depth, SIBLINGS)
    assert deep < 1.5 * shallow, (shallow, deep)
