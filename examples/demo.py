"""A tour of what nelvo_core._native can do so far, from Python."""
from nelvo_core import _native
from nelvo_core._native import html_transform, template_parser


def show_module():
    print("nelvo_core._native submodules:")
    for name in _native.__all__:
        submodule = getattr(_native, name)
        print(f"  {name}: {', '.join(submodule.__all__)}")
    print()
    print("template_parser constants:")
    print("  HTML_VOID_ELEMENTS =", sorted(template_parser.HTML_VOID_ELEMENTS))
    print("  RESERVED_TAG_NAMES =", sorted(template_parser.RESERVED_TAG_NAMES))
    print("  NELVO_DIRECTIVE_NAMES =", sorted(template_parser.NELVO_DIRECTIVE_NAMES))
    print("  STRUCTURAL_TAG_ATTRIBUTE_NAMES =")
    for tag, attributes in template_parser.STRUCTURAL_TAG_ATTRIBUTE_NAMES.items():
        print(f"    {tag}: {sorted(attributes)}")


def show_html_transform():
    print()
    print("html_transform.mark_html: splice marker attributes into root-level tags, cut at placeholders")
    fragment = '<div class="card"><template n-render-id="c2"></template></div><p>after</p>'
    segments, placeholders = html_transform.mark_html(fragment, ["data-cid-c1"], "n-render-id")
    print("  input:       ", fragment)
    print("  segments:    ", segments)
    print("  placeholders:", placeholders)
    print()
    print("html_transform.transform_html: re-serialise, adding attributes and tracking them")
    html, captured = html_transform.transform_html(
        '<div data-id="123"><p>Hello<br></p></div>', ["data-root-id"], ["data-v-123"],
        track_added_attributes_for_tags_with_this_attribute="data-id")
    print("  html:    ", html)
    print("  captured:", captured)
    try:
        html_transform.transform_html("<div><p></div>", [], [], check_end_names=True)
    except ValueError as error:
        print("  check_end_names refuses <div><p></div>:", error)


def main():
    show_module()
    show_html_transform()


if __name__ == "__main__":
    main()
