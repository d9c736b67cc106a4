# Types of `nelvo_core._native.safe_eval`, for type checkers only: at run time it is an attribute of
# `_native` (`from nelvo_core._native import safe_eval`), and no module of this file's name exists.

__all__ = ["safe_eval"]

def safe_eval(source: str) -> str: ...
