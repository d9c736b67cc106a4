"""A safe model of the helpers that evaluate an expression rewritten by safe_eval.

The rewrite routes every free read, attribute, subscript, call, slice, walrus and f-string
through these functions; what they allow is the whole policy. Evaluate with

    eval(rewritten, {"__builtins__": {}, **HELPERS, "context": values, "source": text})

Every parameter is positional-only, so the caller's keyword arguments (`dict(source=1)`) pass
through `call` untouched. `attribute` refuses private and dunder names, the attributes that
lead to frames, code and builtins (generators, coroutines, async generators, frames, code
objects, tracebacks), and the `format` methods of `str`, whose field names read attributes and
items of their arguments. What `context` holds is the rest of the policy: give it no
`getattr`, `type`, `vars`, `eval` or module objects.
"""
import builtins


class SandboxError(Exception):
    """An operation the sandbox refuses."""


# Generators, coroutines, async generators, frames, code objects and tracebacks.
REFUSED_PREFIXES = ("_", "gi_", "cr_", "ag_", "f_", "co_", "tb_")
REFUSED_STR_METHODS = frozenset({"format", "format_map"})


def attribute_is_refused(value, name, /):
    if name.startswith(REFUSED_PREFIXES):
        return True
    is_str = isinstance(value, str) or (isinstance(value, type) and issubclass(value, str))
    return is_str and name in REFUSED_STR_METHODS


def variable(context, source, position, name, /):
    try:
        return context[name]
    except KeyError:
        raise NameError(f"name {name!r} is not defined") from None


def attribute(context, source, position, value, name, /):
    if attribute_is_refused(value, name):
        start, end = position
        raise SandboxError(f"attribute {name!r} is not available (at {start}..{end} of {source!r})")
    return getattr(value, name)


def subscript(context, source, position, value, index, /):
    return value[index]


def call(context, source, position, function, /, *args, **kwargs):
    return function(*args, **kwargs)


def assign(context, source, position, name, value, /):
    context[name] = value
    return value


def make_slice(context, source, position, lower, upper, step, /):
    return slice(lower, upper, step)


CONVERSIONS = {None: lambda value: value, "s": str, "r": repr, "a": ascii}


def format_field(value, conversion, spec, /):
    # A specifier with nested fields comes as (template, values...): the template's literal
    # braces are doubled and its fields are auto-numbered, so str.format only places the values
    # (a specifier it could not read there comes as a value, formatted by format_string).
    if isinstance(spec, tuple):
        spec = spec[0].format(*spec[1:])
    return builtins.format(CONVERSIONS[conversion](value), spec)


def format_string(context, source, position, text, /, *fields):
    # The "{}" pairs of `text`, read from the left, are exactly the fields.
    pieces = text.split("{}")
    out = [pieces[0]]
    for (value, conversion, spec), piece in zip(fields, pieces[1:], strict=True):
        out.append(format_field(value, conversion, spec))
        out.append(piece)
    return "".join(out)


HELPERS = {"variable": variable, "attribute": attribute, "subscript": subscript, "call": call,
           "assign": assign, "slice": make_slice, "format": format_string}


def evaluate(rewritten, source, context, /):
    """Evaluates the rewritten form of `source` over the names in `context`."""
    return eval(rewritten, {"__builtins__": {}, **HELPERS, "context": context, "source": source})
