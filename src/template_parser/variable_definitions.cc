/*
 * Gathers the names that nodes and the templates nested in their attributes define, and tests them
 * for clashes. Definitions of nested templates are filed in a registry under the byte range of
 * their attribute; the tree walk and the event log both look them up there, so they must be filed
 * first. The log is filled node by node while a template is being built, and its check later
 * replays the enter and leave events against a stack of the names in scope, stopping at the first
 * clash.
 */
#include "template_parser/variable_definitions.h"

#include <fmt/format.h>

#include <unordered_map>
#include <unordered_set>

#include "keyed_hash/keyed_hash.h"
#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/tag_kinds.h"
#include "template_parser/conversion.h"
#include "unicode/properties.h"

namespace template_parser {

using tag_vocabulary::carries_own_loop;
using tag_vocabulary::is_control_flow_tag_name;
using template_tree::HtmlAttr;
using template_tree::Node;
using template_tree::Template;

namespace {

// The key is the byte range of `attr.token`, so a list is found only if it was registered under
// exactly that range. Null means nothing was registered; otherwise the result is borrowed from the
// registry.
const std::vector<Token>* definitions_of(const HtmlAttr& attr, const ParserContext& context) {
  auto found = context.defined_variables.find({attr.token.start_index(), attr.token.end_index()});
  return found == context.defined_variables.end() ? nullptr : &found->second;
}

// Visits the nodes of `elements` and of every body inside, in document order. `enter(node)`
// runs before the node's body is visited and `leave(node)` after; both may fail.
template <class Enter, class Leave>
ParseResult<void> walk_nodes(std::span<const TemplateElement> elements, Enter enter, Leave leave) {
  // `next` stays on a node while its body is visited and moves on after `leave`, so the parent
  // frame still knows which node to leave. Keeping frames here rather than in recursive calls
  // keeps the call depth flat for deep trees.
  struct Frame {
    std::span<const TemplateElement> elements;
    std::size_t next = 0;
  };
  std::vector<Frame> stack{{elements}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    // An exhausted list belongs to the parent's current node, except the outermost one, which ends
    // the walk. An empty body also arrives here, so its node is still left.
    if (frame.next == frame.elements.size()) {
      stack.pop_back();
      if (stack.empty()) break;
      Frame& parent = stack.back();
      if (auto r = leave(std::get<Node>(parent.elements[parent.next].payload)); !r) return r;
      ++parent.next;
      continue;
    }
    const auto* node = std::get_if<Node>(&frame.elements[frame.next].payload);
    if (node == nullptr) {
      ++frame.next;
      continue;
    }
    if (auto r = enter(*node); !r) return r;
    if (const Template* body = node->body()) {
      stack.push_back({body->elements});  // `frame` is not used past this point
      continue;
    }
    if (auto r = leave(*node); !r) return r;
    ++frame.next;
  }
  return {};
}

ParseError taken_error(const Token& variable, std::string_view place, const ParserContext& context) {
  return error_at_token(context.source, variable,
                        fmt::format("Cannot define variable '{}' in {} - variable name is already taken. Variable "
                                    "shadowing is not allowed, use a different name.",
                                    variable.content, place));
}

}  // namespace

std::vector<Token> collect_nested_definitions(std::span<const TemplateElement> elements,
                                              const ParserContext& context) {
  std::vector<Token> definitions;
  // A node's own variables come before those of its attributes, and a name defined twice is kept
  // twice.
  const auto enter = [&](const Node& node) -> ParseResult<void> {
    const std::vector<Token>& introduced = node.introduced_variables();
    definitions.insert(definitions.end(), introduced.begin(), introduced.end());
    for (const HtmlAttr& attr : node.start_tag().attrs) {
      if (const std::vector<Token>* found = definitions_of(attr, context)) {
        definitions.insert(definitions.end(), found->begin(), found->end());
      }
    }
    return {};
  };
  (void)walk_nodes(elements, enter, [](const Node&) -> ParseResult<void> { return {}; });
  return definitions;
}

// Registering the same range again replaces its list.
void register_definitions(DefinitionRegistry& registry, std::uint64_t start, std::uint64_t end,
                          std::vector<Token> variables) {
  registry.insert_or_assign({start, end}, std::move(variables));
}

bool DefinitionLog::enter(const HtmlStartTag& start_tag, const std::vector<Token>& introduced,
                          const ParserContext& context) {
  // Most nodes define nothing: decide that before copying anything into an event.
  if (introduced.empty() && context.defined_variables.empty()) return false;
  // The introduced variables are copied, but nested definitions are held as pointers, so the
  // registry must still exist when `check` runs.
  Event event{false, start_tag.name.content, introduced, {}};
  if (!context.defined_variables.empty()) {
    const bool loop_on_element = carries_own_loop(start_tag, introduced);
    for (const HtmlAttr& attr : start_tag.attrs) {
      if (const std::vector<Token>* definitions = definitions_of(attr, context)) {
        // A control-flow attribute beside the loop is not marked, so its nested template may reuse
        // a loop name.
        event.nested.push_back({definitions, loop_on_element && !is_control_flow_tag_name(attr.key.content)});
      }
    }
  }
  // The registry may hold entries for other nodes only, so this one can still turn out to define
  // nothing.
  if (event.introduced.empty() && event.nested.empty()) return false;
  events_.push_back(std::move(event));
  return true;
}

ParseResult<void> DefinitionLog::check(const SharedList<Token>& used, const ParserContext& context) const {
  if (events_.empty()) return {};
  std::unordered_set<std::string, keyed_hash::TextHash, std::equal_to<>> taken;
  used.for_each([&taken](const Token& variable) { taken.insert(unicode::nfkc(variable.content)); });
  // The NFKC names defined by the recorded nodes around the current one, outermost first, and
  // how many each open recorded node added. A name is defined at most once along the way (a
  // second definition fails), so each has one position, found by hashing.
  std::vector<std::string> enclosing;
  std::unordered_map<std::string, std::size_t, keyed_hash::TextHash, std::equal_to<>> position_of;
  std::vector<std::size_t> added;
  // Positions grow inwards, so a name counts as enclosing when it lies among the first `count`
  // entries.
  const auto is_enclosing = [&](const std::string& name, std::size_t count) {
    const auto found = position_of.find(name);
    return found != position_of.end() && found->second < count;
  };
  for (const Event& event : events_) {
    if (event.leaves) {
      // Takes back the names of the innermost open node. A node recorded just for its nested
      // definitions has added 0, but still needs its entry in `added` to keep enters and leaves
      // paired.
      for (std::size_t n = added.back(); n > 0; --n) {
        position_of.erase(enclosing.back());
        enclosing.pop_back();
      }
      added.pop_back();
      continue;
    }
    const auto place = [&] { return fmt::format("tag '<{}>'", event.tag); };
    const std::size_t outer = enclosing.size();
    for (const Token& variable : event.introduced) {
      std::string name = unicode::nfkc(variable.content);
      // A position at or past `outer` was given out by this same node, which earns the more
      // precise message. With two enclosing names `outer` is 2: a first `x` gets position 2, and a
      // second `x` fails here.
      if (const auto found = position_of.find(name); found != position_of.end() && found->second >= outer) {
        return std::unexpected(error_at_token(
            context.source, variable,
            fmt::format("Cannot define variable '{}' more than once in {}. Use a distinct name for each binding.",
                        variable.content, place())));
      }
      if (taken.contains(name) || is_enclosing(name, outer)) {
        return std::unexpected(taken_error(variable, place(), context));
      }
      position_of.emplace(name, enclosing.size());
      enclosing.push_back(std::move(name));
    }
    for (const NestedDefinitions& nested : event.nested) {
      // With `a` and `b` enclosing and `c` introduced here, `c` has position 2. A limit of 3 makes
      // a nested `c` clash, while a limit of 2 lets it pass.
      const std::size_t visible = nested.sees_own_loop ? enclosing.size() : outer;
      for (const Token& definition : *nested.variables) {
        const std::string name = unicode::nfkc(definition.content);
        // Nested names are tested but not added to `enclosing`, so two attributes, or an attribute
        // and a node in the body, may define the same name.
        if (taken.contains(name) || is_enclosing(name, visible)) {
          return std::unexpected(taken_error(definition, "nested template attribute", context));
        }
      }
    }
    added.push_back(enclosing.size() - outer);
  }
  return {};
}

}  // namespace template_parser
