/*
 * Turns the flat sequence of elements the grammar recognizes into a nested template tree.
 * `parse_template_source` refuses what it cannot handle, sets up the state shared by one parse and
 * calls `convert_pairs`, which runs the grammar and hands its root to a `PairWalk`. The walk keeps
 * a frame for each open tag: a start tag pushes one, and the matching end tag pops it, assembles
 * the node and passes it to `finish_node` together with the open tags that remain. Void,
 * self-closing, raw and text-container elements are complete at once and get no frame. Used
 * variables are collected and definitions checked only after the whole walk.
 */
#include "template_parser/pair_conversion.h"

#include <fmt/format.h>

#include "stack_guard/stack_guard.h"
#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/void_elements.h"
#include "template_grammar/shape_errors.h"
#include "template_parser/attribute_conversion.h"
#include "template_parser/element_converters.h"
#include "template_parser/element_finishing.h"
#include "template_parser/start_tag_checks.h"
#include "template_parser/tag_bindings.h"
#include "template_parser/template_assembly.h"
#include "template_parser/template_parser.h"
#include "template_parser/variable_definitions.h"

namespace template_parser {

using tag_vocabulary::equals_ignoring_ascii_case;
using tag_vocabulary::is_void_element;
using template_grammar::ValueError;
using template_grammar::expect_rule;
using template_grammar::grammar_failure_error;
using template_grammar::grammar_parse;
using template_grammar::kMostGrammarBytes;
using template_grammar::raw_end_tag_missing_error;
using template_grammar::rule_debug_name;
using template_grammar::self_closing_name_missing_error;
using template_grammar::span_syntax_error;
using template_language::make_language_backend;
using template_tree::ArenaHandle;

namespace {

// One walk over the elements of a template, rebuilding their nesting with a stack of open tags.
class PairWalk {
 public:
  PairWalk(const TokenText& text, const ParserContext& context) : conversion_(text, context) {}

  ParseResult<Template> run(const GrammarNode& root);

 private:
  ParseResult<void> element(const GrammarNode& element);
  ParseResult<void> raw_block(const GrammarNode& node);
  ParseResult<void> text_container(const GrammarNode& node);
  ParseResult<void> tag(const GrammarNode& node);
  ParseResult<void> start_tag(const GrammarNode& node);
  ParseResult<void> end_tag(const GrammarNode& html_tag, const GrammarNode& node);
  ParseResult<void> self_closing_tag(const GrammarNode& node);

  // Appends an interpolation's comments and the element itself to `lists`.
  static void add_expression(Expr&& expr, Template& lists);
  ParseError error_at(const GrammarNode& node, std::string message) const {
    return conversion_.error_at(node, std::move(message));
  }
  const ParserContext& context() const { return conversion_.context; }

  // Enters and at once leaves a node without child nodes in the definition log.
  void log_childless(const HtmlStartTag& start_tag, const std::vector<Token>& introduced) {
    // `leave` must follow only an `enter` that returned true. The start tag is read here, so
    // callers log it before moving it into a node.
    if (definitions_.enter(start_tag, introduced, context())) definitions_.leave();
  }

  // This state builds up during the walk and `run` moves the top level out of it, so an object
  // serves for one run.
  Conversion conversion_;
  OpenTags open_;
  DefinitionLog definitions_;
};

// Carries an error from a result of one type to a function returning another. The error is moved
// out, so `result` must not be read for it afterwards.
template <class T>
std::unexpected<ParseError> failed(ParseResult<T>& result) {
  return std::unexpected(std::move(result.error()));
}

ParseResult<Template> PairWalk::run(const GrammarNode& root) {
  if (auto r = expect_rule(root, Rule::template_); !r) return failed(r);
  // The template comments between top-level elements lead the top level's list of comments.
  // They are converted as the walk meets them, so that it passes over the text once.
  std::vector<Comment> leading_comments;
  for (const GrammarNode child : root.children()) {
    // True means that the child was a comment and has been taken into `leading_comments`, so it is
    // not converted as an element as well.
    auto comments = take_comments(child, conversion_, leading_comments);
    if (!comments) return failed(comments);
    if (*comments || child.rule() == Rule::EOI) continue;
    if (auto r = expect_rule(child, Rule::template_element); !r) return failed(r);
    if (auto r = element(child); !r) return failed(r);
  }
  // Only the innermost open tag is reported: for `<div><b>` the message names `b`, although `div`
  // is unclosed too.
  if (!open_.frames.empty()) {
    const HtmlStartTag& innermost = open_.frames.back().start_tag;
    const std::string_view name = innermost.name.content;
    return std::unexpected(error_at_token(
        context().source, innermost.token,
        fmt::format("Unclosed tag <{}>: expected </{}> before end of template", name, name)));
  }
  // Relies on the check above: with no frame left, this takes every remaining element, whereas
  // with a tag open it would take only that tag's.
  open_.top_level.elements = open_.take_elements();
  Template result = std::move(open_.top_level);
  // While the walk ran, the top-level list received the comments found inside elements; those from
  // between elements are put in front of them in one insertion.
  if (!leading_comments.empty()) {
    std::vector<Comment>& comments = result.comments.edit();
    comments.insert(comments.begin(), std::make_move_iterator(leading_comments.begin()),
                    std::make_move_iterator(leading_comments.end()));
  }
  // Must come before the definition check, which reads `result.used_variables`.
  collect_used_variables(result);
  if (auto r = definitions_.check(result.used_variables, context()); !r) return failed(r);
  return result;
}

// For bodies built in a local `Template`, whose elements do not pass through `OpenTags`. The
// comments are copied over before the expression is moved away.
void PairWalk::add_expression(Expr&& expr, Template& lists) {
  lists.comments.append(expr.comments);
  lists.elements.emplace_back(std::move(expr));
}

ParseResult<void> PairWalk::element(const GrammarNode& element) {
  if (!element.has_children()) return std::unexpected(error_at(element, "template_element should always have an inner rule"));
  const GrammarNode inner = element.children().front();
  // This reference may point into the last frame, and opening or closing a tag invalidates it. The
  // cases that use it do neither; the handlers called further down fetch the current lists
  // themselves.
  Template& current = open_.current();
  switch (inner.rule()) {
    case Rule::html_comment: {
      auto converted = convert_html_comment(inner, conversion_);
      if (!converted) return failed(converted);
      open_.add_element(std::move(converted->text));
      // An HTML comment is recorded twice: as text among the elements, which keeps its place in
      // the output, and as a comment in the list.
      current.comments.edit().push_back(std::move(converted->comment));
      return {};
    }
    case Rule::html_directive:
    case Rule::html_processing_instruction:
    case Rule::text:
      open_.add_element(convert_text(inner, conversion_));
      return {};
    case Rule::template_expression: {
      auto expr = convert_expression(inner, conversion_);
      if (!expr) return failed(expr);
      current.comments.append(expr->comments);
      open_.add_element(std::move(*expr));
      return {};
    }
    case Rule::html_raw: return raw_block(inner);
    case Rule::html_text_container: return text_container(inner);
    case Rule::html_tag: return tag(inner);
    default:
      return std::unexpected(
          error_at(inner, fmt::format("Unexpected template element rule: {}", rule_debug_name(inner.rule()))));
  }
}

ParseResult<void> PairWalk::raw_block(const GrammarNode& node) {
  auto children = node.children();
  auto child = children.begin();
  if (child == children.end()) return std::unexpected(error_at(node, "html_raw should contain html_raw_start_tag"));
  if (auto r = expect_rule(*child, Rule::html_raw_start_tag); !r) return failed(r);
  auto start = convert_start_tag(*child, conversion_);
  if (!start) return failed(start);
  if (++child == children.end()) return std::unexpected(error_at(node, "html_raw should contain html_raw_content"));
  if (auto r = expect_rule(*child, Rule::html_raw_content); !r) return failed(r);
  Template body;
  body.elements.emplace_back(convert_text(*child, conversion_));
  // A raw block lacking its end tag gets an error of its own, built from the range of the whole
  // block and not from the last child read.
  if (++child == children.end()) {
    return std::unexpected(raw_end_tag_missing_error(context().source, context().byte_offset, node.start(), node.end()));
  }
  if (auto r = expect_rule(*child, Rule::html_raw_end_tag); !r) return failed(r);
  auto end = convert_end_tag(*child, conversion_);
  if (!end) return failed(end);
  // Has to precede the assembly, which moves the start tag and the introduced variables away.
  log_childless(start->tag, start->introduced_variables);
  Node raw = assemble_node(context().arena, context().read_masks, std::move(start->tag), std::move(*end), std::move(body),
                           std::move(start->introduced_variables));
  const std::string_view source = context().source;
  // A raw block does not go through `finish_node`, so these checks and the attachment to the
  // enclosing body are done here. A failed check returns before the node is attached.
  if (auto r = check_client_props_directive(raw.start_tag(), source); !r) return failed(r);
  if (auto r = check_tag_rules(raw.start_tag(), context().user_rules, source); !r) return failed(r);
  if (auto r = check_node_metadata_placement(raw.start_tag(), source); !r) return failed(r);
  // Its body holds no comment, but its tags may: they belong to every enclosing list.
  open_.current().comments.append(std::get<Node::WithBody>(raw.variant()).comments);
  open_.add_element(std::move(raw));
  return {};
}

// The four rules of each raw-text element kind.
struct TextContainerRules {
  Rule kind;
  Rule start_tag;
  Rule content;
  Rule end_tag;
  Rule text;
};
// The entries are initialized by position, so the order must stay kind, start tag, content, end
// tag, text. A wrong order would still compile, as all five members have the same type.
constexpr TextContainerRules kTextContainers[] = {
    {Rule::html_script, Rule::html_script_start_tag, Rule::html_script_content, Rule::html_script_end_tag,
     Rule::html_script_text},
    {Rule::html_style, Rule::html_style_start_tag, Rule::html_style_content, Rule::html_style_end_tag,
     Rule::html_style_text},
    {Rule::html_textarea, Rule::html_textarea_start_tag, Rule::html_textarea_content, Rule::html_textarea_end_tag,
     Rule::html_textarea_text},
    {Rule::html_title, Rule::html_title_start_tag, Rule::html_title_content, Rule::html_title_end_tag,
     Rule::html_title_text},
};

ParseResult<void> PairWalk::text_container(const GrammarNode& node) {
  if (!node.has_children()) {
    return std::unexpected(error_at(node, "html_text_container should contain one tag-specific rule"));
  }
  const GrammarNode kind = node.children().front();
  const TextContainerRules* rules = nullptr;
  for (const TextContainerRules& candidate : kTextContainers) {
    if (candidate.kind == kind.rule()) rules = &candidate;
  }
  if (rules == nullptr) {
    return std::unexpected(
        error_at(kind, fmt::format("Unexpected HTML text-container rule: {}", rule_debug_name(kind.rule()))));
  }
  // The kind's children are read strictly in order: start tag, content, end tag. Each step tests
  // for the end of the list before dereferencing the iterator.
  auto children = kind.children();
  auto child = children.begin();
  if (child == children.end()) return std::unexpected(error_at(kind, "HTML text container should contain a start tag"));
  if (auto r = expect_rule(*child, rules->start_tag); !r) return failed(r);
  auto start = convert_start_tag(*child, conversion_);
  if (!start) return failed(start);
  if (++child == children.end()) return std::unexpected(error_at(kind, "HTML text container should contain a body"));
  if (auto r = expect_rule(*child, rules->content); !r) return failed(r);
  // The body can be built locally because its content lies entirely within this one grammar node
  // and no tag can be opened in it: a piece other than text, expression or comment is refused.
  Template body;
  for (const GrammarNode& piece : (*child).children()) {
    if (piece.rule() == rules->text) {
      body.elements.emplace_back(convert_text(piece, conversion_));
    } else if (piece.rule() == Rule::template_expression) {
      auto expr = convert_expression(piece, conversion_);
      if (!expr) return failed(expr);
      add_expression(std::move(*expr), body);
    } else if (piece.rule() == Rule::template_comment) {
      auto comment = convert_template_comment(piece, conversion_);
      if (!comment) return failed(comment);
      body.comments.edit().push_back(std::move(*comment));
    } else {
      return std::unexpected(error_at(
          piece, fmt::format("Unexpected HTML text-container body rule: {}", rule_debug_name(piece.rule()))));
    }
  }
  if (++child == children.end()) {
    return std::unexpected(error_at(kind, "HTML text container should contain an end tag"));
  }
  if (auto r = expect_rule(*child, rules->end_tag); !r) return failed(r);
  auto end = convert_end_tag(*child, conversion_);
  if (!end) return failed(end);
  log_childless(start->tag, start->introduced_variables);
  Node container = assemble_node(context().arena, context().read_masks, std::move(start->tag), std::move(*end), std::move(body),
                                 std::move(start->introduced_variables));
  // The pending slots come from attribute values of the start tag and are handed on separately,
  // since they are not part of the assembled node.
  return finish_node(std::move(container), std::move(start->pending_slots), open_, context());
}

ParseResult<void> PairWalk::tag(const GrammarNode& node) {
  if (!node.has_children()) {
    return std::unexpected(error_at(node, "html_tag should contain a start, end, or self-closing tag"));
  }
  const GrammarNode inner = node.children().front();
  switch (inner.rule()) {
    case Rule::html_start_tag: return start_tag(inner);
    case Rule::html_end_tag: return end_tag(node, inner);
    case Rule::html_self_closing_tag: return self_closing_tag(inner);
    default:
      return std::unexpected(error_at(inner, fmt::format("Unexpected HTML tag rule: {}", rule_debug_name(inner.rule()))));
  }
}

ParseResult<void> PairWalk::start_tag(const GrammarNode& node) {
  auto start = convert_start_tag(node, conversion_);
  if (!start) return failed(start);
  // A void element such as `<br>` never gets a frame, so it waits for no end tag. In
  // `<div><br></br>` the stray end tag is compared with `div` and reported as mismatched.
  if (is_void_element(start->tag.name.content)) {
    log_childless(start->tag, start->introduced_variables);
    Node element =
        assemble_self_closing(context().arena, std::move(start->tag), std::move(start->introduced_variables));
    return finish_node(std::move(element), std::move(start->pending_slots), open_, context());
  }
  // Tested before the push, so exactly `kMaxOpenTags` tags may be open and the next one is
  // refused. Void and self-closing tags do not count, as they never stay open.
  if (open_.frames.size() >= kMaxOpenTags) {
    return std::unexpected(error_at_token(
        context().source, start->tag.token,
        fmt::format("Tags are nested too deeply: more than {} are open at '<{}>'.", kMaxOpenTags,
                    start->tag.name.content)));
  }
  // Runs before the tag and its variables are moved into the frame. The result is kept there so
  // that the end tag knows whether it has an entry to leave.
  const bool defines = definitions_.enter(start->tag, start->introduced_variables, context());
  open_.open(std::move(start->tag), std::move(start->introduced_variables), std::move(start->pending_slots), defines);
  return {};
}

ParseResult<void> PairWalk::end_tag(const GrammarNode& html_tag, const GrammarNode& node) {
  auto end = convert_end_tag(node, conversion_);
  if (!end) return failed(end);
  const std::string_view name = end->name.content;
  if (open_.frames.empty()) {
    return std::unexpected(
        error_at(html_tag, fmt::format("Unexpected closing tag '</{}>': no matching opening tag", name)));
  }
  const std::string_view open_name = open_.frames.back().start_tag.name.content;
  // Only the innermost tag can be closed, and no end tag is implied: `<b><i></b>` fails with
  // `</i>` expected. Case is ignored, so `<DIV>` may be closed by `</div>`.
  if (!equals_ignoring_ascii_case(open_name, name)) {
    return std::unexpected(error_at(
        html_tag, fmt::format("Mismatched tags: expected closing tag '</{}>', found '</{}>'", open_name, name)));
  }
  OpenTagFrame& frame = open_.frames.back();
  if (frame.defines) definitions_.leave();
  // Needs the frame still in place, as its `first_element` marks where the body starts. With 5
  // elements waiting and a mark of 2, the last 3 are taken and 2 stay for the enclosing bodies.
  frame.body.elements = open_.take_elements();
  Node element = assemble_node(context().arena, context().read_masks, std::move(frame.start_tag), std::move(*end), std::move(frame.body),
                               std::move(frame.introduced_variables));
  // Moved out first, because `pop_back` destroys the frame and leaves the reference `frame`
  // dangling.
  std::vector<StaticNamedSlot> pending_slots = std::move(frame.pending_slots);
  // The frame must be gone before `finish_node` runs; otherwise the innermost open tag would be
  // the element itself and not its parent.
  open_.frames.pop_back();
  return finish_node(std::move(element), std::move(pending_slots), open_, context());
}

ParseResult<void> PairWalk::self_closing_tag(const GrammarNode& node) {
  Token token = conversion_.tokens.make(node);
  // Comments may stand between the parts of the tag. With them set aside, the first significant
  // node has to be the name and the rest are attributes.
  auto split = split_comments(node, conversion_);
  if (!split) return failed(split);
  if (split->significant.empty()) {
    return std::unexpected(
        self_closing_name_missing_error(context().source, context().byte_offset, node.start(), node.end()));
  }
  const GrammarNode name_node = split->significant.front();
  if (auto r = expect_rule(name_node, Rule::html_tag_name); !r) return failed(r);
  // Refused here because `n-raw` is reserved for the raw block, which has its own grammar rule and
  // handler.
  if (name_node.text() == "n-raw") return std::unexpected(reserved_raw_name_error(name_node, conversion_));
  Token name = conversion_.tokens.make(name_node);
  auto attributes = convert_attributes(split->significant.after_first(), conversion_);
  if (!attributes) return failed(attributes);
  // Reads the name, the token and the attributes while they are still local; the next statement
  // moves all three into the start tag.
  auto introduced = resolve_tag_bindings(name.content, token, attributes->attrs, context());
  if (!introduced) return failed(introduced);
  HtmlStartTag start_tag{std::move(token), std::move(name), std::move(attributes->attrs), true,
                         std::move(split->comments)};
  log_childless(start_tag, *introduced);
  Node element = assemble_self_closing(context().arena, std::move(start_tag), std::move(*introduced));
  // Only `attrs` was moved out of `attributes`, so its `slots` are still intact here.
  return finish_node(std::move(element), std::move(attributes->slots), open_, context());
}

}  // namespace

ParseResult<Template> convert_pairs(const TokenText& text, const ParserContext& context) {
  // Empty text is a valid template with no elements and never reaches the grammar.
  if (text.empty()) return Template{};
  auto recognized = grammar_parse(Rule::template_, text);
  // The recognizer sees only `text`, so `context.byte_offset` goes along with the failure to place
  // it in the complete source.
  if (!recognized) return std::unexpected(grammar_failure_error(context.source, context.byte_offset, recognized.error()));
  const auto top_level = recognized->top_level();
  if (top_level.empty()) {
    return std::unexpected(span_syntax_error(context.source, 0, context.source.size(), "Template is empty"));
  }
  return PairWalk(text, context).run(top_level.front());
}

ParseResult<Template> parse_template_source(std::string_view source, std::optional<TemplateLanguage> language,
                                            const TagRulesMap* user_rules, const python_syntax::HostPython& host) {
  static const TagRulesMap& kNoRules = *new TagRulesMap;  // never destroyed, as threads may read it at exit
  // The recognizer and the conversion take their frames before any step of theirs asks for room.
  if (stack_guard::exhausted()) return std::unexpected(template_grammar::template_stack_refusal());
  // Comes before the source is copied and the grammar runs, so an oversized input costs neither. A
  // source of exactly `kMostGrammarBytes` bytes is accepted.
  if (source.size() > kMostGrammarBytes) {
    return std::unexpected(ValueError{fmt::format("Template is too large: {} bytes, at most {} are supported.",
                                                  source.size(), kMostGrammarBytes)});
  }
  // Without an explicit language the expressions are read as Python.
  const LanguageBackend& backend = make_language_backend(language.value_or(TemplateLanguage::python));
  // The registry, the analyses and the masks are created anew for each call, so nothing recorded
  // in one parse carries over to the next. They are declared ahead of the context that is built on
  // them and live until the conversion has returned.
  DefinitionRegistry defined_variables;
  ExpressionAnalyses expression_analyses;
  ReadMasks read_masks;
  // A page takes a few bytes of node fields per byte of text: blocks of half its size leave
  // little unused.
  const ArenaHandle arena(source.size() / 2);
  const ParserContext context{user_rules != nullptr ? *user_rules : kNoRules, backend, host, source,
                              defined_variables, expression_analyses, *arena, read_masks};
  // The one copy of the source that every token of the tree shares; it stays with this thread
  // until the tree is done.
  const TokenText text = TokenText::local(source);
  auto result = convert_pairs(text, context);
  // Runs whether or not the conversion succeeded, and only after it has finished, since the text
  // must stay with this thread while the tree is being built.
  text.publish();
  return result;
}

}  // namespace template_parser
