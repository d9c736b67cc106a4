# Types of `nelvo_core._native.i18n`, for type checkers only: at run time it is an attribute of
# `_native` (`from nelvo_core._native import i18n`), and no module of this file's name exists.

from collections.abc import Sequence
from typing import Any, Literal, Self, final

__all__ = [
    "canonicalize_locale",
    "locale_direction",
    "TextCatalog",
    "CatalogCompiler",
    "CompiledCatalog",
    "I18nCompileError",
]

# The methods of the classes carry only their text signature at run time, and the exception no
# docstring; their documentation is here, where editors and type checkers read it.

def canonicalize_locale(value: str) -> str: ...
def locale_direction(value: str) -> Literal["ltr", "rtl"] | None: ...

@final
class TextCatalog:
    def __copy__(self) -> Self: ...
    def __deepcopy__(self, memo: Any, /) -> Self: ...
    def __new__(cls, locale: str, source: str, origin: str) -> TextCatalog: ...
    def format(self, message_id: str, attribute: str | None = None) -> str:
        """Format a message, or its attribute when `attribute` is given; failures raise ValueError."""
    # (message id, whether it has a value, its attribute names)
    def entries(self) -> list[tuple[str, bool, list[str]]]:
        """Return (message id, has a value, attribute names) for each message, in byte order of the ids."""
    @property
    def origin(self) -> str:
        """The origin given to the constructor, which names the source in errors."""

@final
class CatalogCompiler:
    def __new__(cls) -> CatalogCompiler: ...
    def compile(self, request_json: str) -> CompiledCatalog:
        """Compile a JSON compile request into a checked `CompiledCatalog`; failures raise `I18nCompileError`."""
    def compile_link_unit(self, request_json: str) -> str:
        """Compile a request of authored catalogs into a package link unit, as JSON, for other requests to link."""
    def analyze_source(self, path: str, source: str) -> str:
        """Parse one Fluent catalog source on its own; return its definitions and references as JSON (UTF-8 byte
        offsets)."""
    def clear(self) -> None:
        """Empty the cache of parsed catalogs."""

@final
class CompiledCatalog:
    def __copy__(self) -> Self: ...
    def __deepcopy__(self, memo: Any, /) -> Self: ...
    def format(self, locale: str, message_id: str, args_json: str = "{}", attribute: str | None = None) -> str:
        """Format a message (or its attribute) for a locale, with the arguments as a JSON object."""
    def resolve_json(self, locale: str, message_id: str, args_json: str = "{}", attribute: str | None = None) -> str:
        """Resolve a message as `format` does; return the result JSON: text, locale used and errors."""
    def resolve_rich_json(
        self, locale: str, message_id: str, args_json: str, slot_names_json: str, attribute: str | None = None
    ) -> str:
        """Resolve a message whose Slot arguments are rich content; return its segments as JSON."""
    def format_number(self, locale: str, profile: str, value: str) -> str:
        """Format a decimal value (a str) with a number profile."""
    def format_percent(self, locale: str, profile: str, value: str) -> str:
        """Format a ratio (a str; 1 is 100 %) with a percent profile."""
    def format_currency(self, locale: str, profile: str, value: str, currency: str) -> str:
        """Format an amount (a str) of an ISO 4217 currency with a currency profile."""
    def format_list(self, locale: str, profile: str, values: Sequence[str]) -> str:
        """Join a sequence of str with the locale's list patterns of a list profile."""
    def format_unit(self, locale: str, profile: str, value: str, unit: str) -> str:
        """Format a value (a str) with a CLDR unit identifier and a unit profile."""
    def format_relative_time(self, locale: str, profile: str, value: str, unit: str) -> str:
        """Format a relative time of `value` days (`unit` "day") with a relative-time profile."""
    def format_date(self, locale: str, profile: str, year: int, month: int, day: int) -> str:
        """Format a proleptic Gregorian date with a date profile."""
    def format_time(self, locale: str, profile: str, hour: int, minute: int, second: int, nanosecond: int) -> str:
        """Format a time of day with a time profile."""
    def format_datetime(
        self,
        locale: str,
        profile: str,
        year: int,
        month: int,
        day: int,
        hour: int,
        minute: int,
        second: int,
        nanosecond: int,
        time_zone: str,
        offset_seconds: int,
        epoch_seconds: int,
    ) -> str:
        """Format a date-time with a datetime profile; the zone (IANA id, offset, instant) names it when the profile
        asks."""
    def parse_date_json(self, locale: str, profile: str, input: str) -> str:
        """Read a typed date in the locale's notation; return the result JSON (a state and the value or a reason)."""
    def parse_time_json(self, locale: str, profile: str, input: str) -> str:
        """Read a typed time in the locale's notation; return the result JSON."""
    def parse_datetime_json(self, locale: str, profile: str, input: str) -> str:
        """Read a typed date-time in the locale's notation; return the result JSON."""
    def parse_date_segments_json(self, locale: str, profile: str, year: str, month: str, day: str) -> str:
        """Read a date typed in separate fields; return the result JSON."""
    def parse_time_segments_json(
        self, locale: str, profile: str, hour: str, minute: str, second: str | None, day_period: str | None
    ) -> str:
        """Read a time typed in separate fields (second and day period may be None); return the result JSON."""
    def parse_datetime_segments_json(
        self,
        locale: str,
        profile: str,
        year: str,
        month: str,
        day: str,
        hour: str,
        minute: str,
        second: str | None,
        day_period: str | None,
    ) -> str:
        """Read a date-time typed in separate fields (second and day period may be None); return the result JSON."""
    def parse_number_json(self, locale: str, profile: str, input: str) -> str:
        """Read a typed number in the locale's notation; return the result JSON (a state and the value or a reason)."""
    def parse_percent_json(self, locale: str, profile: str, input: str) -> str:
        """Read a typed percentage in the locale's notation; return the result JSON with the ratio it stands for."""
    def browser_artifact_json(self, locale: str, request_json: str) -> str:
        """Return what a web page needs to format the requested messages of a locale in the browser, as JSON."""
    def browser_parser_artifact_json(self, locale: str) -> str:
        """Return the locale's number and percent input data of every number and percent profile, as JSON."""
    def artifact_json(self) -> str:
        """Return the compiled artifact text this catalog was loaded from."""
    @property
    def revision(self) -> str:
        """The revision of the compiled artifact: lower-case hexadecimal SHA-256 of its canonical content."""
    @property
    def formats_revision(self) -> str:
        """The revision of the format-profile registry: lower-case hexadecimal SHA-256 of its canonical JSON."""
    @property
    def schema_version(self) -> int:
        """The schema version of the compiled artifact (1)."""

class I18nCompileError(ValueError):
    """A failure of `CatalogCompiler` or `CompiledCatalog`.

    `code` is a stable "I18N_*" identifier and `diagnostic_json` the whole diagnostic as JSON:
    message, path, `start` and `end` as UTF-8 byte offsets, 1-based `line` and `column`, message id
    and related notes.
    """

    code: str
    diagnostic_json: str
