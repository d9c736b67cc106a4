"""The tests evaluate rewritten expressions with the safe helper model that examples/ shows."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "examples"))
