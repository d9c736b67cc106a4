// The text forms of the contract projection: the debug rendering of its records, on one line
// or one field or element per line, four spaces deeper per level.
#include <fmt/format.h>

#include <array>

#include "template_formatter/contract_projection.h"
#include "template_tree/debug_form.h"

namespace template_formatter {
namespace {

// Builds the text with a stack of open brackets. Each `open` needs a matching `close`, and `item`
// must come before each value written inside, as it puts in the separators; both read the top
// frame without a check, so a bracket must be open. A record with one flag reads `Name { flag:
// true }` on one line; the pretty form puts the field on its own line, indented and followed by a
// comma.
class RecordWriter {
 public:
  enum class Bracket : std::uint8_t { Record, Tuple, List };

  explicit RecordWriter(bool pretty) : pretty_(pretty) {}

  // A record "Name { ... }", a value "Name(...)" (an empty name: a pair), or a list "[...]".
  void open(std::string_view name, Bracket bracket) {
    out_ += name;
    out_ += bracket == Bracket::Record ? " {" : bracket == Bracket::Tuple ? "(" : "[";
    // Pushed after the bracket is written, so the number of frames is the depth of the items
    // inside: the first level is indented by 4 * 1 spaces.
    frames_.push_back(Frame{bracket, 0});
  }
  // Begins the next field (with a name) or element.
  void item(std::string_view field = {}) {
    // The count is read before it is raised, so zero marks the first item, which takes no comma.
    Frame& frame = frames_.back();
    if (pretty_) {
      if (frame.items != 0) out_ += ',';
      out_ += '\n';
      out_.append(4 * frames_.size(), ' ');
    } else if (frame.items != 0) {
      out_ += ", ";
    } else if (frame.bracket == Bracket::Record) {
      // On one line a record has a space inside its braces, while tuples and lists have none:
      // `Name { a: true }` but `[true, false]`.
      out_ += ' ';
    }
    ++frame.items;
    if (!field.empty()) {
      out_ += field;
      out_ += ": ";
    }
  }
  void close() {
    // A copy, since the pop on the next line destroys the frame.
    const Frame frame = frames_.back();
    // Popped before the indent is computed, so the closer lines up with the line that opened the
    // bracket and not with its items.
    frames_.pop_back();
    const std::string_view closer = frame.bracket == Bracket::Record ? "}" : frame.bracket == Bracket::Tuple ? ")" : "]";
    // The pretty form ends the last item with a comma too. A bracket without items stays on one
    // line in both forms: `[]` for a list, `Name { }` for a record.
    if (pretty_ && frame.items != 0) {
      out_ += ",\n";
      out_.append(4 * frames_.size(), ' ');
    } else if (frame.bracket == Bracket::Record) {
      out_ += ' ';
    }
    out_ += closer;
  }
  // Written as it stands, for names fixed in the code; text from a page goes through `text`, which
  // writes its debug form.
  void name(std::string_view text) { out_ += text; }
  void text(std::string_view text) { template_tree::append_debug_form(out_, text); }
  void character(char32_t c) { template_tree::append_debug_form(out_, c); }
  void boolean(bool flag) { out_ += flag ? "true" : "false"; }
  // Moves the result out, so it is the last call on a writer.
  std::string take() { return std::move(out_); }

 private:
  struct Frame {
    Bracket bracket;
    // Items begun so far in this bracket.
    std::size_t items;
  };
  bool pretty_;
  std::string out_;
  std::vector<Frame> frames_;
};

using Bracket = RecordWriter::Bracket;

// Indexed by the value of `CommentProjectionKind` without a bounds check, so the order must match
// the enum and a new kind needs its name here.
constexpr std::array<std::string_view, 3> kCommentKindNames = {"Template", "Html", "Python"};

void write(RecordWriter& w, std::string_view text) { w.text(text); }
// An exact match for `std::string`. A string literal would pick the `bool` overload instead, as
// pointer to `bool` is a built-in conversion and the ones to string types are not.
void write(RecordWriter& w, const std::string& text) { w.text(text); }
void write(RecordWriter& w, bool flag) { w.boolean(flag); }
void write(RecordWriter& w, char32_t c) { w.character(c); }
void write(RecordWriter& w, template_tree::HtmlAttrKind kind) { w.name(template_tree::kHtmlAttrKindNames[static_cast<std::size_t>(kind)]); }
void write(RecordWriter& w, CommentProjectionKind kind) { w.name(kCommentKindNames[static_cast<std::size_t>(kind)]); }
// Every overload is declared before any is defined: the templates below reach them all.
void write(RecordWriter& w, const DocumentProjection& document);
void write(RecordWriter& w, const BodyProjection& body);
void write(RecordWriter& w, const GapProjection& gap);
void write(RecordWriter& w, const StartTagItemProjection& item);
void write(RecordWriter& w, const PythonProjection& python);
void write(RecordWriter& w, const AttrValueProjection& value);
void write(RecordWriter& w, const AttrProjection& attr);
void write(RecordWriter& w, const StartTagProjection& tag);
void write(RecordWriter& w, const EndTagProjection& tag);
void write(RecordWriter& w, const NodeProjection& node);
void write(RecordWriter& w, const BodyItemProjection& item);
void write(RecordWriter& w, const CommentProjection& comment);
template <class T>
void write(RecordWriter& w, const std::optional<T>& value);
template <class T>
void write(RecordWriter& w, const std::vector<T>& items);
template <class A, class B>
void write(RecordWriter& w, const std::pair<A, B>& pair);
template <class T>
void write(RecordWriter& w, const Boxed<T>& boxed);

// An absent value is the bare word None and a present one is wrapped, so an optional flag reads
// `None` or `Some(true)`.
template <class T>
void write(RecordWriter& w, const std::optional<T>& value) {
  if (!value) {
    w.name("None");
    return;
  }
  w.open("Some", Bracket::Tuple);
  w.item();
  write(w, *value);
  w.close();
}

// The list has no name, so only the bracket shows: two flags read `[true, false]`.
template <class T>
void write(RecordWriter& w, const std::vector<T>& items) {
  w.open("", Bracket::List);
  for (const T& item : items) {
    w.item();
    write(w, item);
  }
  w.close();
}

// The empty name leaves bare parentheses, so a pair of flags reads `(true, false)`.
template <class A, class B>
void write(RecordWriter& w, const std::pair<A, B>& pair) {
  w.open("", Bracket::Tuple);
  w.item();
  write(w, pair.first);
  w.item();
  write(w, pair.second);
  w.close();
}

// The box does not show in the text; the value is written as if held directly.
template <class T>
void write(RecordWriter& w, const Boxed<T>& boxed) {
  write(w, *boxed);
}

// A variant holding one value: Name(value).
template <class T>
void write_wrapped(RecordWriter& w, std::string_view name, const T& value) {
  w.open(name, Bracket::Tuple);
  w.item();
  write(w, value);
  w.close();
}

// Each field is a pair of name and value made by `field`. The fold over the comma operator runs
// from left to right, so the fields come out in the order of the arguments.
template <class... Fields>
void write_record(RecordWriter& w, std::string_view name, const Fields&... fields) {
  w.open(name, Bracket::Record);
  ((w.item(fields.first), write(w, fields.second)), ...);
  w.close();
}

// The pair refers to the value and does not copy it, so it should be used within the
// `write_record` call that it is made for.
template <class T>
std::pair<std::string_view, const T&> field(std::string_view name, const T& value) {
  return {name, value};
}

// A gap without exact text is the bare word `Structural`, which keeps it apart from an exact gap
// whose text is empty.
void write(RecordWriter& w, const GapProjection& gap) {
  if (gap.exact) {
    write_wrapped(w, "Exact", *gap.exact);
  } else {
    w.name("Structural");
  }
}

// The flag becomes the wrapper's name, so the order of attributes and comments in a tag can be
// read off directly.
void write(RecordWriter& w, const StartTagItemProjection& item) {
  write_wrapped(w, item.is_comment ? "Comment" : "Attr", item.text);
}

void write(RecordWriter& w, const PythonProjection& python) {
  write_record(w, "Python", field("syntax", python.syntax), field("comments", python.comments));
}

// Names the alternative held, which the variant itself does not carry. The last branch takes
// whatever the earlier ones leave, so a new alternative needs its own branch before it, or it is
// handled as `FillData`.
void write(RecordWriter& w, const AttrValueProjection& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          w.name("None");
        } else if constexpr (std::is_same_v<V, ExactValue>) {
          write_wrapped(w, "Exact", v.text);
        } else if constexpr (std::is_same_v<V, TemplateValue>) {
          write_record(w, "Template", field("prefix", v.prefix), field("document", v.document),
                       field("suffix", v.suffix));
        } else if constexpr (std::is_same_v<V, PythonProjection>) {
          // The record already opens with the name `Python`, so it gets no wrapper.
          write(w, v);
        } else {
          write_record(w, "FillData", field("whole", v.whole), field("fields", v.fields), field("rest", v.rest));
        }
      },
      value);
}

void write(RecordWriter& w, const AttrProjection& attr) {
  write_record(w, "AttrProjection", field("key", attr.key), field("kind", attr.kind),
               field("quote_char", attr.quote_char), field("value", attr.value));
}

void write(RecordWriter& w, const StartTagProjection& tag) {
  write_record(w, "StartTagProjection", field("name", tag.name), field("attrs", tag.attrs),
               field("item_order", tag.item_order), field("is_self_closing", tag.is_self_closing));
}

void write(RecordWriter& w, const EndTagProjection& tag) {
  write_record(w, "EndTagProjection", field("name", tag.name), field("source", tag.source),
               field("comments", tag.comments));
}

void write(RecordWriter& w, const NodeProjection& node) {
  write_record(w, "NodeProjection", field("start_tag", node.start_tag), field("end_tag", node.end_tag),
               field("body", node.body));
}

// As with attribute values, the last branch takes the remaining alternative, so a new kind of item
// must be tested for before it.
void write(RecordWriter& w, const BodyItemProjection& item) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Boxed<NodeProjection>>) {
          // The box is opened here, so a node reads `Node(NodeProjection { ... })`.
          write_wrapped(w, "Node", *v);
        } else if constexpr (std::is_same_v<V, ExprItem>) {
          write_wrapped(w, "Expr", v.text);
        } else if constexpr (std::is_same_v<V, TextItem>) {
          write_wrapped(w, "Text", v.text);
        } else {
          write_wrapped(w, "TemplateComment", v.text);
        }
      },
      item);
}

void write(RecordWriter& w, const BodyProjection& body) {
  write_record(w, "BodyProjection", field("items", body.items), field("gaps", body.gaps));
}

void write(RecordWriter& w, const CommentProjection& comment) {
  write_record(w, "CommentProjection", field("kind", comment.kind), field("content", comment.content));
}

void write(RecordWriter& w, const DocumentProjection& document) {
  write_record(w, "DocumentProjection", field("body", document.body), field("comments", document.comments));
}

// Each call starts a writer of its own, so no frames or text carry over between renderings.
template <class T>
std::string text_form(const T& value, bool pretty) {
  RecordWriter w(pretty);
  write(w, value);
  return w.take();
}

}  // namespace

std::string single_line_text(const DocumentProjection& projection) { return text_form(projection, false); }
std::string single_line_text(const PythonProjection& projection) { return text_form(projection, false); }
std::string pretty_text(const DocumentProjection& projection) { return text_form(projection, true); }

// Renders both projections in full, one field or element per line, so the two halves of the
// message can be compared line by line.
std::string projection_changed_message(const DocumentProjection& before, const DocumentProjection& after) {
  return fmt::format("formatter contract projection changed\nbefore: {}\nafter: {}", pretty_text(before),
                     pretty_text(after));
}

}  // namespace template_formatter
