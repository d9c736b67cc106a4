# Type stubs of the extension module, checked against the built module by mypy's stubtest
# (tests/python/test_type_stubs.py). A function, class, method or getter added to a submodule
# goes into that submodule's stub, `_native_<submodule>.pyi`: the name into `__all__` in
# registration order, the signature as its text signature gives it.
#
# The submodules are attributes of `_native`, not modules the import system can find:
# `from nelvo_core._native import i18n` works, `import nelvo_core._native.i18n` does not. The
# stubs say the same: `_native` is a single module here, and its submodules' stubs live in
# modules of their own that exist only for type checkers.
from . import _native_html_transform as html_transform
from . import _native_i18n as i18n
from . import _native_safe_eval as safe_eval
from . import _native_template_formatter as template_formatter
from . import _native_template_parser as template_parser

__all__ = ["html_transform", "i18n", "safe_eval", "template_formatter", "template_parser"]
