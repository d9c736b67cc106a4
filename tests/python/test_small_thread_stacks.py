"""Threads of 32 to 128 KiB of stack: resolution never crashes, a call that needs little stack runs,
and a refusal the stack causes says so. Each case runs in a child process (small_stack_cases.py, and
stack_edge_cases.py for the calls at the edge of a stack)."""
import json

import pytest

from case_child import child_stdout
from small_stack_cases import (ARTIFACT_SHAPES, DEEP, FIRST_LOAD_LOCALES, FIRST_LOAD_STACKS_KIB, FIRST_LOADS,
                               MOST_NESTING, PLACED, SANITIZED, SHAPES, SMALL, STACKS_KIB, SWEEP_STACKS_KIB, SWEEPS,
                               TEMPLATE_STACKS_KIB)
from stack_edge_cases import (CACHED_LIKE_FORMAT_NUMBER, METHODS as EDGE_METHODS, MOST_LEVELS_BEHIND_FORMAT_NUMBER,
                              MUST_REFUSE, must_answer, stacks_kib)


def child_lines_of(script, *arguments, environment=None):
    return [json.loads(line) for line in child_stdout(script, *arguments, timeout=900,
                                                      environment=environment).splitlines()]


def child_lines(*arguments, environment=None):
    return child_lines_of("small_stack_cases.py", *arguments, environment=environment)


def judged_on_each_stack(kind, case):
    """One line per stack, each the main thread's result or a refusal that names the stack."""
    lines = child_lines(kind, case)
    assert [line[0] for line in lines] == TEMPLATE_STACKS_KIB
    wrong = [line for line in lines if line[2] not in ("same", "too-deep")]
    assert not wrong, wrong
    return lines


@pytest.mark.long
@pytest.mark.parametrize("shape", list(SHAPES))
def test_resolution_through_1_to_100_levels_never_crashes(shape):
    # A message resolved through a chain of messages or terms, or nests of placeables and selects:
    # on every stack, the main thread's text, or I18N_FORMAT saying the thread's stack is too small.
    lines = child_lines("resolve", shape)
    resolved = [line for line in lines if line[2] != "uncompiled"]
    # Selects count twice against the compiler's limits: up to about 49 levels compile.
    assert len(resolved) >= 2 * len(STACKS_KIB) * 45, lines[-5:]
    wrong = [line for line in resolved if line[2] not in ("same", "too-deep")]
    assert not wrong, wrong[:5]
    # The deepest chains fit on 128 KiB.
    assert all(line[2] == "same" for line in resolved if line[0] == 128) or SANITIZED


@pytest.mark.parametrize("case", list(SMALL))
def test_a_call_needing_little_stack_runs_on_64_kib(case):
    lines = judged_on_each_stack("small", case)
    # Sanitizer frames are some times larger: there a small stack may refuse, in the words above.
    assert all(line[2] == "same" for line in lines if line[0] >= 64) or SANITIZED, lines


@pytest.mark.parametrize("case", list(DEEP))
def test_a_refusal_caused_by_the_stack_says_so(case):
    # Nested less deep than every limit of the entry point's own: the main thread reads it, a
    # small stack reads it too or refuses it as too deep for this thread's stack, never as past a
    # limit the text does not reach ("more than 0 are open", "nested more than 100 deep").
    lines = judged_on_each_stack("deep", case)
    assert any(line[2] == "too-deep" for line in lines), lines


@pytest.mark.parametrize("call", list(SWEEPS))
def test_the_template_road_answers_or_refuses_for_the_stack_at_every_depth(call):
    # A page with an n-for, a script and a style, and Python with an f-string and a comprehension:
    # under every depth of C-level Python frames until the entry refuses, the main thread's answer
    # or a refusal for the stack in the call's own kind (RecursionError, or the formatter's
    # "nelvo.format.unsupported"), never a crash, a syntax error or a fault blamed on the provider.
    lines = child_lines("sweep", call)
    ends = [line[0] for line in lines if line[2] == "entry"]
    assert ends == SWEEP_STACKS_KIB, lines[-5:]
    wrong = [line for line in lines if line[2] not in ("same", "too-deep", "entry")]
    assert not wrong, wrong[:5]
    # A stack of 64 KiB answers under a few frames, where a sanitizer's margin allows.
    assert any(line[2] == "same" for line in lines if line[0] == 64) or SANITIZED, lines[:5]


@pytest.mark.parametrize("case", list(PLACED))
def test_a_message_refused_for_the_stack_is_named_and_placed(case):
    # However deep in its chain the stack ran out, the refusal names the output asked for and
    # places it at that message's definition, the same on every stack that refuses it.
    lines = child_lines("placed", case)
    assert [line[0] for line in lines] == TEMPLATE_STACKS_KIB
    refused = [line[3] for line in lines if line[2] == "refused"]
    assert refused, lines
    assert all(diagnostic == PLACED[case][2] for diagnostic in refused), refused
    assert all(line[2] in ("same", "refused") for line in lines), lines


@pytest.mark.parametrize("shape", list(ARTIFACT_SHAPES))
def test_browser_artifact_json_serves_every_message_format_formats(shape):
    # Compiled on the main thread: on every stack the artifact is the main thread's, or refused
    # for the stack where format is refused too. The sanitized build keeps a margin of 48 KiB, in
    # which a small stack may refuse even the request, in the words above.
    lines = child_lines("artifact", shape)
    assert len(lines) >= len(TEMPLATE_STACKS_KIB) * 45, lines[-5:]
    allowed = ("same", "refused with format") + (("refused alone",) if SANITIZED else ())
    wrong = [line for line in lines if line[2] not in allowed]
    assert not wrong, wrong[:5]


@pytest.mark.long
@pytest.mark.parametrize("call", list(FIRST_LOADS))
def test_a_first_load_of_locale_data_never_crashes(call):
    # The first call of each kind in a locale has ICU load that locale's data, deeper than any of
    # our own steps. On 32 to 64 KiB, under every nesting of C-level Python frames that the same call
    # survives when it is refused before ICU loads anything: the data loads or the call is refused as
    # too deep for this thread's stack. Each depth runs in a forked child, with ICU's caches cold.
    lines = child_lines("first-load", call)
    alone = {line[0]: line[2] for line in lines if line[3] == "alone"}
    assert sorted(alone) == FIRST_LOAD_STACKS_KIB, lines[:5]
    tried = [line for line in lines if line[3] != "alone"]
    assert len(tried) == len(FIRST_LOAD_LOCALES) * sum(depth + 1 for depth in alone.values()), lines[:5]
    wrong = [line for line in tried if line[3] not in ("loaded", "too-deep")]
    assert not wrong, wrong[:5]
    # A call under few frames loads on 48 KiB and more.
    assert all(line[3] == "loaded" for line in tried if line[0] >= 48 and line[2] < 8) or SANITIZED, lines[:5]


@pytest.mark.parametrize("method", list(EDGE_METHODS))
def test_a_refusal_needs_no_more_room_than_an_answer(method):
    # A thread already deep in C-level Python frames, as deep as the method's good call still
    # answers: there each of its calls that the main thread refuses (an unknown message, locale or
    # profile, arguments malformed or of the wrong wire type or value, a value no parser reads) or
    # answers after a longer walk gives what it gives on the main thread or a refusal for the
    # stack, and a message the stack cannot walk is refused as too deep for this thread's stack,
    # never a crash; a locale no parser reads is refused as on the main thread. On 32 to 128 KiB.
    lines = child_lines_of("stack_edge_cases.py", method)
    names = list(EDGE_METHODS[method][1])
    assert [(line[0], line[2]) for line in lines] == [(size, name) for size in stacks_kib(method) for name in names], \
        lines
    assert all(0 <= line[1] < MOST_NESTING - 1 for line in lines), lines
    allowed = {name: {"walk-refused"} if name in MUST_REFUSE else {"same"} if must_answer(method, name) else
               {"same", "walk-refused", "entry-refused", "too-deep"} for name in names}
    wrong = [line for line in lines if line[3] not in allowed[line[2]]]
    assert not wrong, wrong


@pytest.mark.parametrize("method", CACHED_LIKE_FORMAT_NUMBER)
def test_cached_calls_answer_as_deep_as_format_number(method):
    # Their data cached (money and percentages, a text catalog's plural rules), they load nothing
    # and need no room for a load: on each stack the deepest nesting of C-level Python frames under
    # which they answer is format_number's, within a few levels.
    lines = child_lines_of("stack_edge_cases.py", "beside-format-number", method)
    assert [line[0] for line in lines] == stacks_kib(method), lines
    behind = [line for line in lines if line[2] < line[1] - MOST_LEVELS_BEHIND_FORMAT_NUMBER or line[1] < 0]
    assert not behind, lines
