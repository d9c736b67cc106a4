// The compact form of a contract projection. Every string carries its length, every list its
// count, every optional and alternative a tag byte, so two projections are equal exactly when
// their forms are; the driver keeps this form of its input's projection, a few bytes per byte
// of the page, instead of the tree of records, many times the page.

#include "template_formatter/contract_projection.h"

namespace template_formatter {
namespace {

class Encoder {
 public:
  void count(std::uint64_t n) {
    while (n >= 0x80) {
      out_ += static_cast<char>(0x80 | (n & 0x7F));
      n >>= 7;
    }
    out_ += static_cast<char>(n);
  }
  void tag(std::uint64_t n) { count(n); }
  void text(std::string_view s) {
    count(s.size());
    out_ += s;
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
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
void encode(Encoder&, std::monostate) {}

void encode(Encoder& e, std::string_view s) { e.text(s); }
void encode(Encoder& e, bool flag) { e.tag(flag ? 1 : 0); }
void encode(Encoder& e, char32_t c) { e.count(c); }

template <class T>
void encode(Encoder& e, const std::optional<T>& value) {
  e.tag(value ? 1 : 0);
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

template <class... T>
void encode(Encoder& e, const std::variant<T...>& value) {
  e.tag(value.index());
  std::visit([&](const auto& held) { encode(e, held); }, value);
}

template <class T>
void encode(Encoder& e, const Boxed<T>& boxed) {
  encode(e, *boxed);
}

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

}  // namespace

std::string encoded_projection(const DocumentProjection& projection) {
  Encoder e;
  encode(e, projection);
  return e.take();
}

}  // namespace template_formatter
