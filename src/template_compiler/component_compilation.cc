// Components, fills and slots are never markup: each is one runtime node call carrying its
// attributes, its compiled body and its variable names.
//   ComponentNode(source, range, (attrs,), [body,], (used,), """name""", contains_fills[, (meta,)])
//   FillNode / SlotNode(source, range, (attrs,), [body,], (used,), (introduced,))
#include <fmt/format.h>

#include <algorithm>

#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/tag_kinds.h"
#include "template_compiler/compiler_steps.h"

namespace template_compiler {

using tag_vocabulary::ascii_lowercase;
using tag_vocabulary::is_is_attribute;
using tag_vocabulary::is_prefixed_is_attribute;

namespace {

// The optional last argument of ComponentNode: the morph word, then the key and the morph
// marker when present, in that order whatever the source order.
Compiled<void> write_component_meta_argument(ValueSink& out, const HtmlStartTag& tag, std::string_view morph_word) {
  const HtmlAttr* key = nullptr;
  bool ignore = false;
  for (const HtmlAttr& attr : tag.attrs) {
    // Ordinary attributes are skipped because compile_component has already written them into the
    // call's attribute tuple.
    if (!is_meta_attribute(attr)) continue;
    const std::string_view name = attr.key.content;
    if (name == "#n-key" || name == "#n-ignore") {
      // A repeated key shows as a non-null pointer, a repeated ignore as a set flag. Either is
      // refused rather than letting the last one win.
      bool seen = name == "#n-key" ? key != nullptr : ignore;
      if (seen) return value_error(fmt::format("Internal error: duplicate '{}' metadata on component tag", name));
      if (name == "#n-key") {
        key = &attr;
      } else {
        ignore = true;
      }
      continue;
    }
    return value_error(fmt::format("Internal error: unexpected '#n-*' attribute '{}' on component tag", name));
  }
  // Writing starts only after the loop has accepted every meta attribute. With morph_word "range",
  // `#n-ignore #n-key="k"` gives ("range", ("key", <compiled k>,), ("morph", "ignore",),).
  out.open(ContainerKind::tuple);
  out.plain(morph_word);
  if (key != nullptr) {
    out.open(ContainerKind::tuple);
    out.plain("key");
    if (auto call = compile_attribute(out, *key, "ExprHtmlAttr"); !call) return call;
    out.close();
  }
  if (ignore) {
    out.open(ContainerKind::tuple);
    out.plain("morph");
    out.plain("ignore");
    out.close();
  }
  out.close();
  return {};
}

}  // namespace

// Returns the name fixed by a plain `is` attribute, or nothing when it has to be left to run time.
// An `n-bind` anywhere on the tag rules out a fixed name, even beside a written `is`.
std::optional<std::string> static_is_value(const NodeView& node) {
  const HtmlStartTag& tag = start_tag(node);
  if (std::ranges::any_of(tag.attrs, [](const HtmlAttr& attr) { return attr.key.content == "n-bind"; })) {
    return std::nullopt;
  }
  for (const HtmlAttr& attr : tag.attrs) {
    // An `is` with no value or an empty one counts as absent, so callers can rely on a returned
    // name not being empty.
    if (is_is_attribute(tag.name.content, attr.key.content) && attr.inner_value && !attr.inner_value->content.empty()) {
      return std::string(attr.inner_value->content);
    }
  }
  return std::nullopt;
}

// Callers run this before static_is_value, which looks only at the plain form and would silently
// ignore an `n-is` beside it.
std::optional<CompileError> both_is_attributes_error(const NodeView& node) {
  const HtmlStartTag& tag = start_tag(node);
  auto has = [&](bool (*classifier)(std::string_view, std::string_view)) {
    return std::ranges::any_of(tag.attrs,
                               [&](const HtmlAttr& attr) { return classifier(tag.name.content, attr.key.content); });
  };
  if (!has(is_is_attribute) || !has(is_prefixed_is_attribute)) return std::nullopt;
  return CompileError{CompileErrorKind::Syntax,
                      fmt::format("<{}> accepts either 'is' or 'n-is', not both", tag.name.content)};
}

// Writes the call up to its open body list, then hands the remaining arguments to a continuation
// that runs after the body. That continuation keeps a pointer to the start tag, so the node's
// fields must outlive this function.
NodeStep compile_component(const NodeView& node, std::string_view morph_word, ReadSummaries& reads, ValueOut out) {
  const HtmlStartTag& tag = start_tag(node);
  // The continuation cuts two characters off the name, which is right only because this check has
  // passed.
  if (!tag.name.content.starts_with("n-")) {
    return value_error(fmt::format("Component node must start with 'n-' prefix: {}", tag.name.content));
  }
  out->open(ContainerKind::call, "ComponentNode");
  const auto [start, end] = node_range(node);
  write_source_and_range(*out, start, end);
  if (auto attrs = compile_attributes(*out, tag.attrs, MetaAttributes::left_out); !attrs) {
    return std::unexpected(std::move(attrs.error()));
  }
  // Names are checked before the body is compiled, but written after it, where the argument order
  // puts them.
  auto used = checked_plain_names(reads.unique_names(used_variables(node)));
  if (!used) return std::unexpected(std::move(used.error()));
  // This list stays open on return: the body's values become its items, and the first close in the
  // continuation ends it.
  out->open(ContainerKind::list);

  // The meta attributes are looked at only once the body has compiled.
  BodyContinuation finish = [out, used = std::move(*used), fills = contains_fills(node), tag = &tag,
                             morph_word]() -> NodeStep {
    out->close();
    write_plain_tuple(*out, used);
    // The runtime gets the name without its prefix and in lower case: `n-Card` becomes "card".
    out->escaped(ascii_lowercase(std::string_view(tag->name.content).substr(2)));
    out->boolean(fills);
    // Without a meta attribute the last argument is left out altogether, not written as an empty
    // tuple.
    if (std::ranges::any_of(tag->attrs, is_meta_attribute)) {
      if (auto meta = write_component_meta_argument(*out, *tag, morph_word); !meta) {
        return std::unexpected(std::move(meta.error()));
      }
    }
    out->close();
    return std::nullopt;
  };
  return after_body(node, std::move(finish));
}

// Turns a reference with a fixed name into the component it names, by compiling a renamed copy of
// its fields. With `is="Card"` the tag becomes `n-Card`, which compile_component writes as "card".
NodeStep compile_component_reference(const NodeView& node, Rewrites& rewrites, ReadSummaries& reads, ValueOut out) {
  if (auto error = both_is_attributes_error(node)) return std::unexpected(std::move(*error));
  std::optional<std::string> name = static_is_value(node);
  // With no fixed name the node is compiled under its own tag name, and its attributes stay as
  // they are.
  if (!name) return compile_component(node, "range", reads, out);
  Node fields = fields_without_body(*node.fields);
  HtmlStartTag& tag = fields.start_tag();
  tag.name.content = "n-" + *name;
  // The classifier needs the tag name too, so it is given the original node's: the copy was
  // renamed just above.
  std::erase_if(tag.attrs, [&](const HtmlAttr& attr) { return is_is_attribute(name_of(node), attr.key.content); });
  // The copy is handed to `rewrites` because the continuation still points at its tag after this
  // function returns. The body is shared with the original node.
  return compile_component(NodeView{&rewrites.keep(std::move(fields)), node.body, node.wrapped}, "range", reads, out);
}

// Follows the same two stages as compile_component, with two differences: meta attributes are
// refused instead of left out, and a second tuple lists the names the node introduces.
NodeStep compile_fill_or_slot(const NodeView& node, std::string_view call_name, ReadSummaries& reads, ValueOut out) {
  out->open(ContainerKind::call, call_name);
  const auto [start, end] = node_range(node);
  write_source_and_range(*out, start, end);
  if (auto attrs = compile_attributes(*out, start_tag(node).attrs, MetaAttributes::refused); !attrs) {
    return std::unexpected(std::move(attrs.error()));
  }
  auto used = checked_plain_names(reads.unique_names(used_variables(node)));
  if (!used) return std::unexpected(std::move(used.error()));
  // Both name lists are settled before the body list opens, so a bad name stops the compilation
  // before any of the body is compiled.
  auto introduced = checked_plain_names(unique_normalized_names(introduced_variables(node)));
  if (!introduced) return std::unexpected(std::move(introduced.error()));
  out->open(ContainerKind::list);
  // The name lists are moved into the continuation, since the locals are gone by the time it runs.
  BodyContinuation finish = [out, used = std::move(*used), introduced = std::move(*introduced)]() -> NodeStep {
    out->close();
    write_plain_tuple(*out, used);
    write_plain_tuple(*out, introduced);
    out->close();
    return std::nullopt;
  };
  return after_body(node, std::move(finish));
}

}  // namespace template_compiler::compiler
