"""The tests evaluate rewritten expressions with the safe helper model that examples/ shows."""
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
