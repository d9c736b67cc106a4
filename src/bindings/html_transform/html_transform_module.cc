/*
 * Puts the two HTML functions into a Python submodule. Each function has a static method
 * definition holding its name and docstring, and the registration function creates the submodule,
 * attaches it to the parent and then adds both definitions, returning at the first step that
 * fails.
 */
#include "bindings/entry.h"
#include "bindings/html_transform/html_transform_bindings.h"
#include "bindings/registration.h"
#include "bindings/submodules.h"

namespace bindings {
namespace {

// CPython cuts a docstring that opens with the function's name and signature at the `--` line: the
// part before it becomes `__text_signature__`, the rest `__doc__`.
PyMethodDef transform_html_definition = function_definition<transform_html>(
    "transform_html",
    "transform_html(html, root_attributes, all_attributes, *, check_end_names=False, "
    "track_added_attributes_for_tags_with_this_attribute=None)\n--\n\n"
    "Transform given HTML string.\n\n"
    "Adds `root_attributes` to the root-level elements and `all_attributes` to every element,\n"
    "re-serialising the HTML. With `check_end_names`, end tags must match their start tags.");

PyMethodDef mark_html_definition = function_definition<mark_html>(
    "mark_html",
    "mark_html(html, root_attributes, placeholder_attr)\n--\n\n"
    "Splice attributes onto root-level tags and split the HTML around child\n"
    "placeholder elements, in a single scan.");

}  // namespace

PyResult<void> register_html_transform(PyObject* parent) {
  auto module = new_submodule(
      "html_transform",
      "Mark and transform rendered HTML.\n\n"
      "`mark_html` splices attributes onto root-level tags and cuts the HTML around child\n"
      "placeholders in one scan; `transform_html` re-serialises HTML, adding attributes to root\n"
      "and all elements and, on request, checking that end tags match. Malformed markup is\n"
      "treated as text.");
  if (!module) return std::unexpected(std::move(module.error()));
  // `m` is a bare pointer kept valid by `module`, which must stay in scope until both functions
  // are added.
  PyObject* m = module->get();
  if (auto r = add_submodule(parent, m); !r) return r;
  if (auto r = add_function(m, transform_html_definition); !r) return r;
  return add_function(m, mark_html_definition);
}

}  // namespace bindings
