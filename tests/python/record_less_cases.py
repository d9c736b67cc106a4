"""Ways to get an object of the module's classes without the record its constructor makes (see
test_module.py). Run as a script in a child process, so that a crash ends the child and fails the
test instead of the run:

    record_less_cases.py    one JSON line per case: [case, [what each step gave]]

A step gives "result" or "<exception type>: <message>". Every class refuses a replaced `__new__` (or any
other change of its attributes, as the interpreter's own types do);
a subclass of Node or TemplateElement meets object.__new__'s own refusal; an object that C code
allocates past the constructor (here through ctypes) refuses every read of its record.
"""
import ctypes
import inspect
import json

from nelvo_core._native import i18n, template_formatter, template_parser as P

CLASSES = [
    P.ParseDiagnostic, P.Token, P.Comment, P.HtmlAttrKind, P.FillDataField, P.FillDataPattern, P.HtmlAttr,
    P.HtmlStartTag, P.HtmlEndTag, P.Expr, P.Text, P.Node, P.Node.WithBody, P.Node.SelfClosing, P.TemplateElement,
    P.TemplateElement.Node, P.TemplateElement.Expr, P.TemplateElement.Text, P.StaticNamedSlot, P.Template,
    P.TagRules, i18n.TextCatalog, i18n.CatalogCompiler, i18n.CompiledCatalog, template_formatter._EmbeddedFormatPlan,
]
# What reads no record: the copies are the object itself, a variant element is always one item long,
# and orderings are not implemented.
NO_READ = {"__copy__", "__deepcopy__", "__len__", "__lt__", "__le__", "__gt__", "__ge__"}
# The slots that read the record, called as Python calls them.
SLOT_CALLS = {"__repr__": repr, "__eq__": lambda obj: obj == obj, "__ne__": lambda obj: obj != obj,
              "__getitem__": lambda obj: obj[0], "__int__": int}


def allocated(cls):
    """A zero-filled object of `cls`, as PyType_GenericAlloc leaves it: no record."""
    allocate = ctypes.pythonapi.PyType_GenericAlloc
    allocate.restype = ctypes.py_object
    allocate.argtypes = [ctypes.py_object, ctypes.c_ssize_t]
    return allocate(cls, 0)


def step(call):
    try:
        call()
        return "result"
    except Exception as error:
        return f"{type(error).__name__}: {error}"


def object_new(cls, *args, **kwargs):
    return object.__new__(cls)


def replace_new(cls):
    """The steps that set `__new__` to object_new, in both spellings."""
    return [step(lambda: setattr(cls, "__new__", object_new)),
            step(lambda: setattr(cls, "__new__", staticmethod(object_new)))]


def changed_attributes(cls):
    """An attribute added, the constructor's hook and a slot replaced, a slot deleted."""
    return [step(lambda: setattr(cls, "added", 1)), step(lambda: setattr(cls, "__init__", object_new)),
            step(lambda: setattr(cls, "__repr__", object_new)), step(lambda: delattr(cls, "__repr__"))]


def replaced_new(cls):
    """`__new__` replaced, then object.__new__ called directly, then the class called."""
    return replace_new(cls) + [step(lambda: object.__new__(cls)), step(lambda: repr(cls()))]


def method_call(obj, name, method):
    """Calls the method with a value for each required parameter: binding accepts them, so the call
    reaches the record."""
    parameters = inspect.signature(method).parameters.values()
    return lambda: getattr(obj, name)(*["x" for p in parameters if p.default is inspect.Parameter.empty])


def reads(obj):
    """Every getter, method and slot that the module's classes give the object."""
    own = {name: attribute for cls in reversed(type(obj).__mro__[:-1]) for name, attribute in vars(cls).items()}
    calls = []
    for name, attribute in own.items():
        if name in NO_READ:
            continue
        if name in SLOT_CALLS:
            calls.append(lambda call=SLOT_CALLS[name]: call(obj))
        elif inspect.isgetsetdescriptor(attribute):
            calls.append(lambda name=name: getattr(obj, name))
        elif inspect.ismethoddescriptor(attribute):
            calls.append(method_call(obj, name, attribute.__get__(obj)))
    return [step(call) for call in calls]


def subclass_new(base):
    """A subclass whose own `__new__` is object_new; the step calls it."""
    class Sub(base):
        __new__ = object_new
    return Sub


def subclass_new_set_later(base):
    """A subclass given object_new as `__new__` once made; the step calls it."""
    Sub = type("Sub", (base,), {})
    Sub.__new__ = staticmethod(object_new)
    return Sub


def node_subclass_read_without_record():
    node = allocated(type("Sub", (P.Node,), {}))
    return [step(lambda: node.name), step(lambda: repr(node)), step(lambda: P.TemplateElement.Node(node))]


def element_subclass_read_without_record():
    element = allocated(type("Sub", (P.TemplateElement,), {}))
    return [step(lambda: repr(element)), step(lambda: P.Template([element], None, [], None))]


def compile_patched_template():
    return replace_new(P.Template) + [step(lambda: P.compile_template(P.Template()))]


CASES = {f"{cls.__name__}.__new__ replaced": lambda cls=cls: replaced_new(cls) for cls in CLASSES}
CASES |= {f"{cls.__name__} attributes changed": lambda cls=cls: changed_attributes(cls) for cls in CLASSES}
CASES |= {f"{cls.__name__} read without its record": lambda cls=cls: reads(allocated(cls)) for cls in CLASSES}
CASES |= {
    "Node subclass, __new__ calls object.__new__": lambda: [step(subclass_new(P.Node))],
    "Node subclass, __new__ set later": lambda: [step(subclass_new_set_later(P.Node))],
    "TemplateElement subclass, __new__ calls object.__new__": lambda: [step(subclass_new(P.TemplateElement))],
    "TemplateElement subclass, __new__ set later": lambda: [step(subclass_new_set_later(P.TemplateElement))],
    "Node subclass read without its record": node_subclass_read_without_record,
    "TemplateElement subclass read without its record": element_subclass_read_without_record,
    "compile_template(Template()), Template.__new__ replaced": compile_patched_template,
    "compile_template of a Template without its record": lambda: [
        step(lambda: P.compile_template(allocated(P.Template)))],
    "finish_embedded_format of a plan without its record": lambda: [
        step(lambda: template_formatter.finish_embedded_format(allocated(template_formatter._EmbeddedFormatPlan), []))],
}


def main():
    for name, case in CASES.items():
        print(json.dumps([name, case()]), flush=True)


if __name__ == "__main__":
    main()
