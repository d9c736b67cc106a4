# Types of `nelvo_core._native.html_transform`, for type checkers only: at run time it is an attribute of
# `_native` (`from nelvo_core._native import html_transform`), and no module of this file's name exists.

from collections.abc import Sequence

__all__ = ["transform_html", "mark_html"]

def transform_html(
    html: str,
    root_attributes: Sequence[str],
    all_attributes: Sequence[str],
    *,
    check_end_names: bool = False,
    track_added_attributes_for_tags_with_this_attribute: str | None = None,
) -> tuple[str, dict[str, list[str]]]: ...

# (segments, placeholders): each placeholder is (id, html, attributes added to it).
def mark_html(
    html: str, root_attributes: Sequence[str], placeholder_attr: str
) -> tuple[list[str], list[tuple[str, str, list[str]]]]: ...
