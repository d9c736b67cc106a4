"""A tour of what nelvo_core._native can do so far, from Python."""
from nelvo_core import _native
from nelvo_core._native import template_parser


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


def main():
    show_module()


if __name__ == "__main__":
    main()
