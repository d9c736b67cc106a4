/*
 * Looks for the earliest identifier character that a host Python refuses, among the names that
 * stay identifiers in the rewritten expression. A walk over the tree gathers those names with
 * their ranges, keeping just the ones beyond ASCII. Each is then tested against the host's own
 * predicate and traced back to where it is written in the text. The walk does not follow text
 * order, so the candidates are compared by offset before one becomes the error.
 */
#include "python_safe_eval/host_names.h"

#include <string_view>
#include <utility>
#include <vector>

#include "python_syntax/tokenizer.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace python_safe_eval {
namespace {

using namespace python_syntax;

struct Unreadable {
  char32_t code_point;
  ByteRange range;
};

// The first character of the identifier as printed that the host refuses, at that character
// where the name is written, or at the whole name when NFKC made it.
std::optional<Unreadable> unreadable_character(std::string_view text, ByteRange range, std::string_view identifier,
                                               const HostPython& host) {
  // The printed identifier is searched first, since that is what the host will read; the text as
  // written serves only to place the error.
  std::optional<char32_t> refused;
  for (std::size_t at = 0; at < identifier.size() && !refused;) {
    const unicode::DecodedChar decoded = unicode::decode_at(identifier, at);
    // The host is asked only about characters beyond ASCII, and is told whether the character
    // opens the identifier, as some may continue a name but not start it.
    if (decoded.code_point >= 0x80 && !host.reads_identifier_character(decoded.code_point, at == 0)) {
      refused = decoded.code_point;
    }
    at += decoded.length;
  }
  if (!refused) return std::nullopt;
  // A range that is empty or runs past the text gives an empty string, so the loop below finds
  // nothing and the whole range is reported.
  const std::string_view written =
      range.start < range.end && range.end <= text.size() ? text.substr(range.start, range.end - range.start) : "";
  for (std::size_t at = 0; at < written.size();) {
    const unicode::DecodedChar decoded = unicode::decode_at(written, at);
    if (decoded.code_point == *refused) {
      // Offsets count bytes: for "xé" written at 4, a refused é gives the range 5 to 7, as it
      // takes two bytes.
      const auto start = static_cast<std::uint32_t>(range.start + at);
      return Unreadable{*refused, {start, static_cast<std::uint32_t>(start + decoded.length)}};
    }
    at += decoded.length;
  }
  // Reached, for instance, when an e followed by a combining acute accent was normalised to é: the
  // refused character appears nowhere in the text.
  return Unreadable{*refused, range};
}

bool beyond_ascii(std::string_view name) {
  for (char c : name) {
    // The cast matters where char is signed, as such bytes would be negative there. In UTF-8 every
    // byte of a character beyond ASCII is at least 0x80, so no decoding is needed.
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// The names the rewrite keeps as identifiers, each with its range, when beyond ASCII.
class BoundNameWalk {
 public:
  explicit BoundNameWalk(const Expression& tree) : tree_(tree) {}

  std::vector<std::pair<ByteRange, std::string_view>> run() {
    struct Step {
      NodeId id;
      bool in_lambda;  // inside a lambda's body, where a walrus binds the lambda's local
    };
    // An explicit stack instead of recursion, so a deeply nested tree cannot exhaust the call
    // stack.
    std::vector<Step> pending{{tree_.root, false}};
    while (!pending.empty()) {
      const auto [id, in_lambda] = pending.back();
      pending.pop_back();
      const Node& node = tree_[id];
      if (const auto* lambda = std::get_if<Lambda>(&node.data)) {
        for (const Parameter& parameter : lambda->parameters) {
          note(parameter.range, lambda->name_of(parameter));
          // A default is evaluated outside the lambda it belongs to, so it keeps the flag of the
          // surroundings; only the body sets it.
          if (parameter.default_value != kNoNode) pending.push_back({parameter.default_value, in_lambda});
        }
        pending.push_back({lambda->body, true});
        // The children are already queued; falling through to the general step would visit them
        // again, and the body with the wrong flag.
        continue;
      }
      if (const auto* call = std::get_if<Call>(&node.data)) {
        for (const Keyword& keyword : call->keywords) {
          if (keyword.name_size > 0) note(keyword.range, tree_.name_of(keyword));
        }
      } else if (const auto* walrus = std::get_if<NamedExpression>(&node.data)) {
        if (in_lambda) note_name(walrus->target);
      } else if (const std::vector<Comprehension>* generators = comprehension_generators(node)) {
        for (const Comprehension& generator : *generators) note_targets(generator.target);
      }
      // The flag passes down unchanged, so a walrus deep inside a lambda's body is still noted.
      // Plain names reached this way are not.
      for_each_child(node, [&](NodeId child) { pending.push_back({child, in_lambda}); });
    }
    // The moved vector is returned by value, so it outlives the temporary walk it came from.
    return std::move(found_);
  }

 private:
  static const std::vector<Comprehension>* comprehension_generators(const Node& node) {
    if (const auto* list = std::get_if<ListComprehension>(&node.data)) return &list->generators;
    if (const auto* set = std::get_if<SetComprehension>(&node.data)) return &set->generators;
    if (const auto* dict = std::get_if<DictComprehension>(&node.data)) return &dict->generators;
    if (const auto* generator = std::get_if<GeneratorExpression>(&node.data)) return &generator->generators;
    return nullptr;
  }

  void note(ByteRange range, std::string_view identifier) {
    if (beyond_ascii(identifier)) found_.emplace_back(range, identifier);
  }

  void note_name(NodeId id) {
    if (const auto* name = std::get_if<Name>(&tree_[id].data)) note(tree_[id].range, name->id);
  }

  // A target's names, through tuples, lists and starred targets.
  void note_targets(NodeId target) {
    // Elements are taken from the back, so (a, b) yields b before a. Targets of other forms, such
    // as an attribute or a subscript, are passed over here.
    std::vector<NodeId> pending{target};
    while (!pending.empty()) {
      const Node& node = tree_[pending.back()];
      pending.pop_back();
      if (const auto* name = std::get_if<Name>(&node.data)) {
        note(node.range, name->id);
      } else if (const auto* tuple = std::get_if<TupleDisplay>(&node.data)) {
        pending.insert(pending.end(), tuple->elements.begin(), tuple->elements.end());
      } else if (const auto* list = std::get_if<ListDisplay>(&node.data)) {
        pending.insert(pending.end(), list->elements.begin(), list->elements.end());
      } else if (const auto* starred = std::get_if<Starred>(&node.data)) {
        pending.push_back(starred->value);
      }
    }
  }

  const Expression& tree_;
  std::vector<std::pair<ByteRange, std::string_view>> found_;
};

}  // namespace

std::optional<SyntaxError> find_name_host_cannot_read(const Expression& tree, std::string_view text,
                                                      const HostPython& host) {
  // Without a predicate there is nothing to ask the host, and without names beyond ASCII the walk
  // would collect nothing.
  if (host.reads_identifier_character == nullptr || !tree.non_ascii_names || tree.root == kNoNode) return std::nullopt;
  std::optional<Unreadable> first;
  for (const auto& [range, identifier] : BoundNameWalk(tree).run()) {
    const std::optional<Unreadable> unreadable = unreadable_character(text, range, identifier, host);
    // Compares where the error would be placed, not the order of discovery; on equal starts the
    // one found earlier stays.
    if (unreadable && (!first || unreadable->range.start < first->range.start)) first = unreadable;
  }
  if (!first) return std::nullopt;
  // The host's own view of what is printable comes first, as it shapes the message; the local
  // Unicode tables stand in when it gives none.
  const bool printable =
      host.is_printable ? host.is_printable(first->code_point) : unicode::is_printable(first->code_point);
  return SyntaxError{character_description(first->code_point, printable), first->range};
}

}  // namespace python_safe_eval
