"""The tests evaluate rewritten expressions with the safe helper model that examples/ shows; the
cases of long tests are spread over the run, for pytest-xdist's workers."""
import bisect
import collections
import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "examples"))


@pytest.fixture
def digit_limit():
    """sys.set_int_max_str_digits, with the limit put back after the test."""
    saved = sys.get_int_max_str_digits()
    yield sys.set_int_max_str_digits
    sys.set_int_max_str_digits(saved)


def pytest_configure(config):
    config.addinivalue_line("markers", "long: each case runs for seconds, in child processes or threads of its own")


def pytest_collection_modifyitems(items):
    """pytest-xdist hands each worker a run of consecutive tests and takes none back. The cases of a
    long test stood together, so one worker could be left with all of them while the others had
    finished: spread them evenly over the run, each between two modules, so that module fixtures
    still run once."""
    long = [item for item in items if item.get_closest_marker("long")]
    if not long:
        return
    # Each test's cases spread over the whole run, not one test after another.
    cases = collections.Counter(item.originalname for item in long)
    seen = collections.Counter()
    share = {}
    for item in long:
        share[item] = (seen[item.originalname] + 0.5) / cases[item.originalname]
        seen[item.originalname] += 1
    long.sort(key=share.get)
    rest = [item for item in items if not item.get_closest_marker("long")]
    module_ends = [index for index in range(1, len(rest)) if rest[index].module is not rest[index - 1].module]
    module_ends.append(len(rest))
    placed = {}
    for number, item in enumerate(long):
        wanted = (number + 0.5) * len(rest) / len(long)
        after = bisect.bisect_left(module_ends, wanted)
        end = min(module_ends[max(after - 1, 0):after + 1], key=lambda index: abs(index - wanted))
        placed.setdefault(end, []).append(item)
    items[:] = [item for index, plain in enumerate(rest) for item in placed.get(index, []) + [plain]]
    items.extend(placed.get(len(rest), []))
