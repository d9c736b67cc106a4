// The embedded-format protocol in Python: `_EmbeddedFormatPlan`, an immutable handle that only
// `prepare_embedded_format` makes, and the functions that prepare and finish a plan.
#include "bindings/template_formatter/embedded_format_bindings.h"

#include <vector>

#include "bindings/classes.h"
#include "bindings/entry.h"
#include "bindings/immutable_copy.h"
#include "bindings/py_values.h"
#include "bindings/record_object.h"
#include "bindings/released_lock.h"
#include "bindings/template_formatter/template_format_error.h"
#include "python_syntax/formatter.h"
#include "template_formatter/embedded_format.h"

namespace bindings {
namespace {

using template_formatter::EmbeddedFormatPlan;

constexpr Signature kPythonExpressionProviderSignature{"python_expression_provider", {}};
constexpr Parameter kPrepareParameters[] = {{"source"}};
constexpr Signature kPrepareSignature{"prepare_embedded_format", kPrepareParameters};
// The order here fixes the indices used after binding: 0 is the plan, 1 the results.
constexpr Parameter kFinishParameters[] = {{"plan"}, {"results"}};
constexpr Signature kFinishSignature{"finish_embedded_format", kFinishParameters};

// Declared ahead to break a circle: the check below needs the cell, the cell needs the class
// definition, and that needs the getters, which call the check.
TypeCell& plan_cell();

// The plan is never changed after it is made, so reading it needs only the type check.
PyResult<const EmbeddedFormatPlan*> borrow_embedded_format_plan(PyObject* object) {
  PyTypeObject* type = plan_cell().get_or_fault();
  if (type == nullptr) return fail_fetched();
  if (!PyObject_TypeCheck(object, type)) return std::unexpected(cast_error(object, plan_cell().class_name()));
  // The pointer is borrowed from `object` and is good only while that object lives.
  return record_of<EmbeddedFormatPlan>(object);
}

// An absent text becomes None, with a reference of its own, so callers can treat both outcomes as
// a new value.
PyResult<PyRef> new_optional_str(const std::optional<std::string_view>& text) {
  return text ? new_str(*text) : PyResult<PyRef>(PyRef::borrow(Py_None));
}

// A language whose number lies past the end of the name table has no name; the tuples below then
// show None in its place.
std::optional<std::string_view> language_name(template_formatter::EmbeddedLanguage language) {
  const auto index = static_cast<std::size_t>(language);
  if (index >= template_formatter::kEmbeddedLanguageNames.size()) return std::nullopt;
  return template_formatter::kEmbeddedLanguageNames[index];
}

// A tuple of new values; the first failure is returned.
template <class... Made>
PyResult<PyRef> tuple_of(Made&&... made) {
  // The arguments are all made before this body runs, so a failure does not stop the later ones
  // from being made. The fold visits them left to right: the first error is kept, and what follows
  // it is dropped.
  std::optional<PyError> failure;
  std::vector<PyRef> items;
  auto take = [&](PyResult<PyRef>&& item) {
    if (failure) return;
    if (item) {
      items.push_back(std::move(*item));
    } else {
      failure.emplace(std::move(item.error()));
    }
  };
  (take(std::forward<Made>(made)), ...);
  if (failure) return std::unexpected(std::move(*failure));
  return new_tuple(items);
}

// The casts are required: `K` reads an unsigned long long from variable arguments, where the
// compiler converts nothing to match the format. A range from 3 to 7 becomes (3, 7).
PyResult<PyRef> range_to_py(template_formatter::ByteRange range) {
  PyRef pair = PyRef::steal(Py_BuildValue("(KK)", static_cast<unsigned long long>(range.start),
                                          static_cast<unsigned long long>(range.end)));
  if (!pair) return fail_fetched();
  return pair;
}

// The order of the items is the one that the docstring of `requests` promises to Python callers,
// so the two have to change together. `indent` is made beforehand because a raw PyLong call
// reports failure as null, which `tuple_of` does not take.
PyResult<PyRef> request_to_py(const template_formatter::EmbeddedRegionRequest& request) {
  PyRef indent = PyRef::steal(PyLong_FromUnsignedLongLong(request.indent));
  if (!indent) return fail_fetched();
  return tuple_of(new_str(request.region_id), new_optional_str(language_name(request.language)),
                  new_str(template_formatter::kEmbeddedRegionKindNames[static_cast<std::size_t>(request.kind)]),
                  new_str(request.body), new_str(request.normalized_body), range_to_py(request.range),
                  PyResult<PyRef>(std::move(indent)), new_str(request.newline));
}

PyResult<PyRef> notice_to_py(const template_formatter::FormatNotice& notice) {
  // Views the notice's own string without copying it; the notice outlives the conversion.
  const std::optional<std::string_view> region_id =
      notice.region_id ? std::optional<std::string_view>(*notice.region_id) : std::nullopt;
  return tuple_of(new_str(notice.code), new_str(notice.message), new_optional_str(region_id),
                  new_optional_str(language_name(notice.language)));
}

PyResult<PyRef> notices_to_py(const std::vector<template_formatter::FormatNotice>& notices) {
  return new_list(std::span(notices), notice_to_py);
}

// None and an empty str stay distinct: None gives no value, "" gives a present, empty text.
PyResult<std::optional<std::string_view>> to_optional_text(PyObject* object) {
  if (object == Py_None) return std::nullopt;
  auto text = to_text(object);
  if (!text) return std::unexpected(std::move(text.error()));
  return *text;
}

// One reply 6-tuple; its texts stay valid while the tuple lives.
PyResult<template_formatter::EmbeddedResult> to_embedded_result(PyObject* object) {
  auto items = to_tuple(object, 6);
  if (!items) return std::unexpected(std::move(items.error()));
  template_formatter::EmbeddedResult reply;
  // Pairs each field with its place in the tuple. Places 0 to 2 must be text, so None is refused
  // there; places 3 to 5, in the next loop, may be None. The fields hold views, so the reply is
  // only good while the tuple is held.
  for (auto [field, index] : {std::pair{&template_formatter::EmbeddedResult::status, 0}, {&template_formatter::EmbeddedResult::plan_id, 1},
                              {&template_formatter::EmbeddedResult::region_id, 2}}) {
    auto text = to_text((*items)[index]);
    if (!text) return std::unexpected(std::move(text.error()));
    reply.*field = *text;
  }
  for (auto [field, index] : {std::pair{&template_formatter::EmbeddedResult::text, 3}, {&template_formatter::EmbeddedResult::provider, 4},
                              {&template_formatter::EmbeddedResult::message, 5}}) {
    auto text = to_optional_text((*items)[index]);
    if (!text) return std::unexpected(std::move(text.error()));
    reply.*field = *text;
  }
  return reply;
}

// The converter is a template argument because a getter slot takes a plain C function: each
// attribute gets its own instance, with the type check and the error handling shared. The closure
// pointer is not used.
template <PyResult<PyRef> (*Convert)(const EmbeddedFormatPlan&)>
PyObject* plan_getter(PyObject* self, void*) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    auto plan = borrow_embedded_format_plan(self);
    if (!plan) return std::unexpected(std::move(plan.error()));
    return Convert(**plan);
  });
}

PyResult<PyRef> plan_id(const EmbeddedFormatPlan& plan) { return new_str(plan.id); }
PyResult<PyRef> plan_formatted_source(const EmbeddedFormatPlan& plan) { return new_str(plan.formatted_source); }
// The list is built anew at each read, so a caller that changes it does not change the plan.
PyResult<PyRef> plan_requests(const EmbeddedFormatPlan& plan) {
  return new_list(std::span(plan.requests), request_to_py);
}
PyResult<PyRef> plan_notices(const EmbeddedFormatPlan& plan) { return notices_to_py(plan.notices); }

// The null setters make the attributes read-only, which the unlocked reading of a plan relies on.
// The all-null entry ends the table.
PyGetSetDef plan_getters[] = {
    {"id", plan_getter<plan_id>, nullptr, "\"sha256:\" and the digest of the formatted source.", nullptr},
    {"formatted_source", plan_getter<plan_formatted_source>, nullptr, "The structurally formatted template.",
     nullptr},
    {"requests", plan_getter<plan_requests>, nullptr,
     "(region_id, language, kind, body, normalized_body, (start, end) in UTF-8 bytes, indent, newline) per offered\n"
     "body.", nullptr},
    {"notices", plan_getter<plan_notices>, nullptr, "(code, message, region_id, language) per body left as it is.",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot plan_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<EmbeddedFormatPlan>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, plan_getters},
    {0, nullptr},
};

// The instance size must be that of the whole RecordObject, since `new_record_object` constructs
// the record pointer and the borrow counter in that space. Python code cannot instantiate the
// class, so `prepare_embedded_format` is where plans come from.
const ClassDefinition& plan_definition() {
  static const ClassDefinition value{
      "builtins._EmbeddedFormatPlan",
      "Opaque source-bound handle used to finish an embedded-formatting pass.",
      static_cast<int>(sizeof(RecordObject<EmbeddedFormatPlan>)),
      Py_TPFLAGS_DISALLOW_INSTANTIATION,
      plan_slots,
  };
  return value;
}

TypeCell plan_storage{&plan_definition};
TypeCell& plan_cell() { return plan_storage; }

}  // namespace

// Gives other source files the cell, which itself has internal linkage.
TypeCell& embedded_format_plan_cell() { return plan_storage; }

PyResult<PyRef> python_expression_provider(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // Nothing is read from the binding; it is made only to refuse arguments.
  if (auto bound = bind<0>(kPythonExpressionProviderSignature, args, nargs, kwnames); !bound) {
    return std::unexpected(std::move(bound.error()));
  }
  return new_str(python_syntax::kExpressionFormatterIdentity);
}

PyResult<PyRef> prepare_embedded_format(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto source = bind_text(kPrepareSignature, args, nargs, kwnames);
  if (!source) return std::unexpected(std::move(source.error()));
  // The lock is held again when this statement ends, so the error below can be raised as a Python
  // exception and the plan wrapped in an object.
  auto plan = without_interpreter_lock([&] { return template_formatter::prepare_embedded_format(*source); });
  if (!plan) return std::unexpected(raise_template_format_error(std::move(plan.error())));
  PyTypeObject* type = plan_cell().get_or_fault();
  if (type == nullptr) return fail_fetched();
  // The plan is moved into its object, so its source and requests are not copied.
  return new_record_object(type, std::move(*plan));
}

PyResult<PyRef> finish_embedded_format(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<2>(kFinishSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  // The plan argument is held by the caller for the whole call.
  auto plan = argument("plan", borrow_embedded_format_plan((*bound)[0]));
  if (!plan) return std::unexpected(std::move(plan.error()));
  // Needed because `results` may be an iterator that makes each tuple on the fly: without a
  // reference held here, a tuple could be freed once the walk moves on, leaving the views in
  // `replies` dangling. It has to stay alive until the work below has finished.
  std::vector<PyRef> held;  // the reply tuples whose texts `replies` borrows
  std::vector<template_formatter::EmbeddedResult> replies;
  auto walked = argument("results", for_each_item(
                                        (*bound)[1],
                                        [&](PyObject* item) -> PyResult<void> {
                                          auto reply = to_embedded_result(item);
                                          if (!reply) return std::unexpected(std::move(reply.error()));
                                          held.push_back(PyRef::borrow(item));
                                          replies.push_back(*reply);
                                          return {};
                                        }));
  if (!walked) return std::unexpected(std::move(walked.error()));
  // Runs without the lock, which is possible because the plan never changes and `replies` holds
  // only views of texts kept alive by `held`. The first `*` opens the result, the second follows
  // the pointer to the plan.
  auto composed = without_interpreter_lock([&] { return template_formatter::finish_embedded_format(**plan, replies); });
  if (!composed) return std::unexpected(raise_template_format_error(std::move(composed.error())));
  // Made ahead of the tuple, so a failure here returns before the source and notices are
  // converted.
  auto providers = new_str_list(composed->providers);
  if (!providers) return providers;
  return tuple_of(new_str(composed->source), notices_to_py(composed->notices), std::move(providers));
}

}  // namespace bindings
