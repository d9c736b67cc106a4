"""ParseDiagnostic as a class; its objects come from failed parses."""
import pytest

from nelvo_core._native import template_parser as tp


def test_has_no_constructor_and_documents_every_field():
    with pytest.raises(TypeError):
        tp.ParseDiagnostic()
    docs = {name: getattr(tp.ParseDiagnostic, name).__doc__ for name in (
        "code", "message", "start_index", "end_index", "start_line", "start_column", "end_line", "end_column")}
    assert docs["code"] == "Stable identifier for the broad failure category."
    assert docs["message"] == "The same rendered text carried by the Python exception."
    assert docs["start_index"] == "Inclusive UTF-8 byte offset, when the parser has a source position."
    assert docs["end_column"] == "1-based end column, when the parser has a source position."
    assert tp.ParseDiagnostic.__doc__.startswith("Machine-readable details for one template parse failure.")
