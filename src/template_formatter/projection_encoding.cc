// The compact form of a contract projection. Every string carries its length, every list its
// count, every optional and alternative a tag byte, so two projections are equal exactly when
// their forms are; the driver keeps this form of its input's projection, a few bytes per byte
// of the page, instead of the tree of records, many times the page.

#include "template_formatter/projection_encoding.h"

#include <type_traits>

#include "template_formatter/contract_projection.h"

namespace template_formatter {
namespace {

// The tag of an optional value.
constexpr std::uint64_t kPresent = 1;
constexpr std::uint64_t kAbsent = 0;
// The most bytes a count takes.
constexpr std::size_t kMaxCountBytes = 10;

// Appends to a form made elsewhere.
class Encoder {
 public:
  // The encoder keeps a reference, so the string must outlive it. Bytes already in the string stay
  // in front, which `EncodedForm::document` relies on.
  explicit Encoder(std::string& out) : out_(out) {}
  // Writes n in groups of seven bits, lowest group first, with the high bit set on each byte but
  // the last. 300 becomes AC 02: 300 & 0x7F is 2C, marked as AC, and 300 >> 7 is 2. Zero still
  // takes one byte.
  void count(std::uint64_t n) {
    while (n >= 0x80) {
      out_ += static_cast<char>(0x80 | (n & 0x7F));
      n >>= 7;
    }
    out_ += static_cast<char>(n);
  }
  void tag(std::uint64_t n) { count(n); }
  // The length goes first, so the text needs no escapes or terminator and may hold any byte.
  void text(std::string_view s) {
    count(s.size());
    out_ += s;
  }

 private:
  std::string& out_;
};

// Declared ahead: the records nest through the templates below.
void encode(Encoder& e, const DocumentProjection& document);
void encode(Encoder& e, const NodeProjection& node);
void encode(Encoder& e, const ExprItem& item);
void encode(Encoder& e, const TextItem& item);
void encode(Encoder& e, const TemplateCommentItem& item);
void encode(Encoder& e, const GapProjection& gap);
void encode(Encoder& e, const ExactValue& value);
void encode(Encoder& e, const PythonProjection& python);
void encode(Encoder& e, const TemplateValue& value);
void encode(Encoder& e, const FillDataValue& value);
void encode(Encoder& e, const AttrProjection& attribute);
void encode(Encoder& e, const StartTagItemProjection& item);
void encode(Encoder& e, const EndTagProjection& end_tag);
void encode(Encoder& e, const BodyProjection& body);
void encode(Encoder& e, const CommentProjection& comment);
// An empty alternative adds no bytes; the variant's tag already tells it apart.
void encode(Encoder&, std::monostate) {}

// A string literal passed to `encode` would pick the `bool` overload below, because pointer to
// `bool` is a built-in conversion and beats the one to `string_view`. Pass strings or views.
void encode(Encoder& e, std::string_view s) { e.text(s); }
void encode(Encoder& e, bool flag) { e.tag(flag ? 1 : 0); }
void encode(Encoder& e, char32_t c) { e.count(c); }

// The tag keeps an absent value apart from a present but empty one: for a string these are 00 and
// 01 00.
template <class T>
void encode(Encoder& e, const std::optional<T>& value) {
  e.tag(value ? kPresent : kAbsent);
  if (value) encode(e, *value);
}

template <class T>
void encode(Encoder& e, const std::vector<T>& list) {
  e.count(list.size());
  for (const T& item : list) encode(e, item);
}

template <class A, class B>
void encode(Encoder& e, const std::pair<A, B>& pair) {
  encode(e, pair.first);
  encode(e, pair.second);
}

// The tag is the alternative's position, so reordering the variant's types changes the bytes.
template <class... T>
void encode(Encoder& e, const std::variant<T...>& value) {
  e.tag(value.index());
  std::visit([&](const auto& held) { encode(e, held); }, value);
}

// The box leaves no trace in the bytes, so `EncodedForm::node` can write a node's fields straight
// after the item tag.
template <class T>
void encode(Encoder& e, const Boxed<T>& boxed) {
  encode(e, *boxed);
}

// The payload of the three text-like items is the bare text; the variant tag alone tells them
// apart, and `item_form` counts on that.
void encode(Encoder& e, const ExprItem& item) { encode(e, item.text); }
void encode(Encoder& e, const TextItem& item) { encode(e, item.text); }
void encode(Encoder& e, const TemplateCommentItem& item) { encode(e, item.text); }
void encode(Encoder& e, const GapProjection& gap) { encode(e, gap.exact); }
void encode(Encoder& e, const ExactValue& value) { encode(e, value.text); }

void encode(Encoder& e, const PythonProjection& python) {
  encode(e, python.syntax);
  encode(e, python.comments);
}

void encode(Encoder& e, const TemplateValue& value) {
  encode(e, value.prefix);
  encode(e, value.document);
  encode(e, value.suffix);
}

void encode(Encoder& e, const FillDataValue& value) {
  encode(e, value.whole);
  encode(e, value.fields);
  encode(e, value.rest);
}

void encode(Encoder& e, const AttrProjection& attribute) {
  encode(e, attribute.key);
  e.tag(static_cast<std::uint64_t>(attribute.kind));
  encode(e, attribute.quote_char);
  encode(e, attribute.value);
}

void encode(Encoder& e, const StartTagItemProjection& item) {
  encode(e, item.is_comment);
  encode(e, item.text);
}

void encode(Encoder& e, const StartTagProjection& start_tag) {
  encode(e, start_tag.name);
  encode(e, start_tag.attrs);
  encode(e, start_tag.item_order);
  encode(e, start_tag.is_self_closing);
}

void encode(Encoder& e, const EndTagProjection& end_tag) {
  encode(e, end_tag.name);
  encode(e, end_tag.source);
  encode(e, end_tag.comments);
}

void encode(Encoder& e, const BodyProjection& body) {
  encode(e, body.items);
  encode(e, body.gaps);
}

// `EncodedForm::node` writes these three fields by hand, so a change of order or content here has
// to be made there too.
void encode(Encoder& e, const NodeProjection& node) {
  encode(e, node.start_tag);
  encode(e, node.end_tag);
  encode(e, node.body);
}

void encode(Encoder& e, const CommentProjection& comment) {
  e.tag(static_cast<std::uint64_t>(comment.kind));
  encode(e, comment.content);
}

void encode(Encoder& e, const DocumentProjection& document) {
  encode(e, document.body);
  encode(e, document.comments);
}

// The tag of alternative T of a body item, as `encode` writes it.
template <class T, std::size_t I = 0>
constexpr std::uint64_t item_tag() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, BodyItemProjection>, T>) {
    return I;
  } else {
    // A type that is no alternative runs past the last index and fails to compile, instead of
    // yielding a wrong tag.
    return item_tag<T, I + 1>();
  }
}

template <class T>
std::string item_form(std::string_view text) {
  std::string out;
  Encoder e(out);
  e.tag(item_tag<T>());
  e.text(text);
  return out;
}

}  // namespace

// Encodes from finished records. The `EncodedForm` functions below must give the same bytes from
// pieces, so both routes have to change together.
std::string encoded_projection(const DocumentProjection& projection) {
  std::string out;
  Encoder e(out);
  encode(e, projection);
  return out;
}

EncodedForm::Item EncodedForm::text(std::string_view text) { return item_form<TextItem>(text); }
EncodedForm::Item EncodedForm::expression(std::string single_line) { return item_form<ExprItem>(single_line); }
EncodedForm::Item EncodedForm::template_comment(std::string_view text) { return item_form<TemplateCommentItem>(text); }

// The body arrives already encoded and is appended as it is. It needs no length of its own, since
// the counts inside it show where it ends.
EncodedForm::Item EncodedForm::node(StartTagProjection&& start_tag, std::optional<EndTagProjection>&& end_tag,
                                    std::optional<Body>&& body) {
  std::string out;
  Encoder e(out);
  e.tag(item_tag<Boxed<NodeProjection>>());
  encode(e, start_tag);
  encode(e, end_tag);
  // The tag is written by hand because the body is a string here: the overload for optionals would
  // treat it as text and put a length before it.
  e.tag(body ? kPresent : kAbsent);
  if (body) out += *body;
  return out;
}

// Joins the encoded items and then the gaps, in the field order of `BodyProjection`. The size
// reserved is an upper bound, so the buffer is allocated once.
EncodedForm::Body EncodedForm::body(std::vector<Item>&& items, std::vector<GapProjection>&& gaps) {
  std::size_t size = 2 * kMaxCountBytes;
  for (const Item& item : items) size += item.size();
  // An absent gap is its tag byte alone. A present one of 5 bytes reserves 1 + 10 + 5 = 16 and
  // uses 7, as its count fits in one byte.
  for (const GapProjection& gap : gaps) size += gap.exact ? 1 + kMaxCountBytes + gap.exact->size() : 1;
  std::string out;
  out.reserve(size);
  Encoder e(out);
  // Only the count is added here; encoding `items` as a list of strings would give each item a
  // length that the record's form lacks.
  e.count(items.size());
  for (const Item& item : items) out += item;
  encode(e, gaps);
  return out;
}

// Takes over the body's buffer and appends the comments, which is the whole form because a
// document is its body followed by its comments. The caller's string is left moved from.
EncodedForm::Document EncodedForm::document(Body&& body, std::vector<CommentProjection>&& comments) {
  std::size_t size = body.size() + kMaxCountBytes;
  for (const CommentProjection& comment : comments) size += 1 + kMaxCountBytes + comment.content.size();
  body.reserve(size);  // the page's whole form: grown once, not doubled
  Encoder e(body);
  encode(e, comments);
  return std::move(body);
}

}  // namespace template_formatter
