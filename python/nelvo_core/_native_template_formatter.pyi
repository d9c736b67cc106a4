# Types of `nelvo_core._native.template_formatter`, for type checkers only: at run time it is an attribute of
# `_native` (`from nelvo_core._native import template_formatter`), and no module of this file's name exists.

from collections.abc import Sequence
from typing import Any, Self, final

from ._native_template_parser import ParseDiagnostic

# The functions and the exception keep their run-time docstrings as they are; what they leave
# unsaid about offsets and encoding is said here, where editors read it.

__all__ = [
    "format_template",
    "python_expression_provider",
    "prepare_embedded_format",
    "finish_embedded_format",
    "_EmbeddedFormatPlan",
    "TemplateFormatError",
]

# (region_id, language, kind, body, normalized_body, (start, end) in UTF-8 bytes, indent, newline)
_Request = tuple[str, str | None, str, str, str, tuple[int, int], int, str]
# (code, message, region_id, language)
_Notice = tuple[str, str, str | None, str | None]
# (status, plan_id, region_id, output, provider, reason)
_Reply = tuple[str, str, str, str | None, str | None, str | None]

def format_template(source: str) -> str:
    """Format authored template text; raise `TemplateFormatError` when the formatter refuses it.

    A str holding a lone surrogate has no UTF-8 form and raises UnicodeEncodeError.
    """
def python_expression_provider() -> str: ...
def prepare_embedded_format(source: str) -> _EmbeddedFormatPlan:
    """Format the template and offer its script and style bodies to providers, as a plan.

    The requests' (start, end) ranges are UTF-8 byte offsets into the formatted source. A str
    holding a lone surrogate has no UTF-8 form and raises UnicodeEncodeError.
    """
def finish_embedded_format(plan: _EmbeddedFormatPlan, results: Sequence[_Reply]) -> tuple[str, list[_Notice], list[str]]:
    """Check one provider reply per request and compose the page: (page, notices, providers used).

    A str holding a lone surrogate has no UTF-8 form and raises UnicodeEncodeError.
    """
@final
class _EmbeddedFormatPlan:
    def __copy__(self) -> Self: ...
    def __deepcopy__(self, memo: Any, /) -> Self: ...
    @property
    def id(self) -> str: ...
    @property
    def formatted_source(self) -> str: ...
    @property
    def requests(self) -> list[_Request]: ...
    @property
    def notices(self) -> list[_Notice]: ...

class TemplateFormatError(ValueError):
    """The template formatter refused its input or a provider's reply.

    `code` is a stable "nelvo.format.*" identifier, `message` the text of the error, `range` the
    (start, end) UTF-8 byte offsets in the source it concerns or None, and `diagnostic` the
    `ParseDiagnostic` of a parse failure or None.
    """

    code: str
    message: str
    range: tuple[int, int] | None
    diagnostic: ParseDiagnostic | None
