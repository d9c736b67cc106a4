"""A catalog as deep as the compiler takes it is dropped in a few frames: where dropping a shallow twin
of it leaves less than a frame's room on a small thread, dropping it survives too. Each holder runs in
a child process (tree_release_cases.py)."""
import json

import pytest

from case_child import child_stdout
from small_stack_cases import MOST_NESTING
from tree_release_cases import HOLDERS


@pytest.mark.long
@pytest.mark.parametrize("holder", list(HOLDERS))
def test_a_deep_catalog_is_dropped_where_a_shallow_twin_is(holder):
    lines = [json.loads(line) for line in child_stdout("tree_release_cases.py", holder, timeout=900).splitlines()]
    assert [line[0] for line in lines] == HOLDERS[holder][1]
    # Each search ended inside the stack (its twin's drop filled it), and the deep tree's drop survived there.
    wrong = [line for line in lines if not 0 < line[1] < MOST_NESTING or line[2] != "result"]
    assert not wrong, wrong
