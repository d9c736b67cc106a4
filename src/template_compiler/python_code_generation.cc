// Printing of compiled values as Python source:
//   raw          the text as it is
//   escaped      """text""" with \ " CR and NUL escaped (line feeds stay raw inside the
//                triple quotes; NUL is written \x00 because CPython refuses a NUL in source)
//   plain        "text", unescaped (the compiler only gives it names and fixed words)
//   uint, bool   decimal digits; True or False
//   tuple        () or (a,) or (a, b,)
//   list         [] or [a,] or [a, b,]
//   call         name(a, b) with no trailing comma
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>
#include <vector>

#include "template_compiler/python_code_generation.h"
#include "template_compiler/value_sink.h"

namespace template_compiler {

using template_tree::Expr;
using template_tree::Node;
using template_tree::Text;

namespace {

// The escape of a byte inside a triple-quoted literal, or null for a byte written as it is.
constexpr const char* escape_of(char byte) {
  switch (byte) {
    case '\\':
      return R"(\\)";
    case '"':
      return R"(\")";
    case '\r':
      return R"(\r)";
    case '\0':
      return R"(\x00)";
    default:
      return nullptr;
  }
}

constexpr std::array<bool, 256> kEscapedBytes = [] {
  std::array<bool, 256> escaped{};
  for (int byte = 0; byte < 256; ++byte) escaped[byte] = escape_of(static_cast<char>(byte)) != nullptr;
  return escaped;
}();

// Whether one of the eight bytes of `word` is an escaped byte: a byte equal to `byte` makes a
// zero byte of `word ^ (byte * kOnes)`, which the subtraction finds (exactly, for whether any
// byte is zero; not for which one).
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr bool has_escaped_byte(std::uint64_t word) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  auto has_zero_byte = [](std::uint64_t value) { return ((value - kOnes) & ~value & kHighBits) != 0; };
  return has_zero_byte(word ^ (kOnes * '\\')) || has_zero_byte(word ^ (kOnes * '"')) ||
         has_zero_byte(word ^ (kOnes * '\r')) || has_zero_byte(word);
}
static_assert(kEscapedBytes['\\'] && kEscapedBytes['"'] && kEscapedBytes['\r'] && kEscapedBytes[0] &&
              std::ranges::count(kEscapedBytes, true) == 4);

// Bytes are copied in runs between the bytes to escape; eight bytes at a time are passed over
// while none of them is one.
void append_escaped(std::string& out, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    while (at + sizeof(std::uint64_t) <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      if (has_escaped_byte(word)) break;
      at += sizeof word;
    }
    if (at == text.size()) break;
    if (!kEscapedBytes[static_cast<unsigned char>(text[at])]) continue;
    out.append(text.substr(run, at - run));
    out += escape_of(text[at]);
    run = at + 1;
  }
  out.append(text.substr(run));
}

constexpr std::string_view kQuotes = R"(""")";

// How a container opens and closes, with items and without.
struct ContainerForm {
  std::string_view opening;
  std::string_view close;
  std::string_view close_empty;
};

constexpr std::array<ContainerForm, 3> kContainerForms = {{
    {"(", ",)", ")"},  // tuple
    {"[", ",]", "]"},  // list
    {"(", ")", ")"},   // call, after its name
}};

// Prints the values it receives onto `out`; a literal stays open until a value that is not one
// comes, so the pieces of one literal go into one string.
class PythonWriter final : public ValueSink {
 public:
  explicit PythonWriter(std::string& out) : out_(out) {}

  void raw(std::string_view text) override {
    item();
    out_ += text;
  }
  void escaped(std::string_view text) override {
    item();
    out_ += kQuotes;
    append_escaped(out_, text);
    out_ += kQuotes;
  }
  void plain(std::string_view text) override {
    item();
    out_ += '"';
    out_ += text;
    out_ += '"';
  }
  void uint(std::uint64_t number) override {
    item();
    char digits[std::numeric_limits<std::uint64_t>::digits10 + 1];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    out_.append(digits, written.ptr);
  }
  void boolean(bool flag) override {
    item();
    out_ += flag ? "True" : "False";
  }
  void open(ContainerKind kind, std::string_view name) override {
    item();
    out_ += name;
    out_ += kContainerForms[static_cast<std::size_t>(kind)].opening;
    open_.push_back({kind, false});
    most_nested_ = std::max(most_nested_, open_.size());
  }
  void close() override {
    end_literal();
    const OpenContainer closed = open_.back();
    open_.pop_back();
    const ContainerForm& form = kContainerForms[static_cast<std::size_t>(closed.kind)];
    out_ += closed.has_items ? form.close : form.close_empty;
  }
  void literal(std::string_view piece) override {
    if (!in_literal_) {
      item();
      out_ += kQuotes;
      in_literal_ = true;
    }
    append_escaped(out_, piece);
  }

  // How deep brackets have nested so far.
  std::size_t most_nested() const { return most_nested_; }

 private:
  struct OpenContainer {
    ContainerKind kind;
    bool has_items;
  };

  void end_literal() {
    if (!in_literal_) return;
    out_ += kQuotes;
    in_literal_ = false;
  }
  // Before each value: the end of a literal before it, and the separator after an item.
  void item() {
    end_literal();
    if (open_.empty()) return;
    if (open_.back().has_items) out_ += ", ";
    open_.back().has_items = true;
  }

  std::string& out_;
  std::vector<OpenContainer> open_;
  std::size_t most_nested_ = 0;
  bool in_literal_ = false;
};

constexpr std::string_view kFunctionHead = "def generate_template():\n    body = ";
constexpr std::string_view kFunctionTail = "\n    return body\n";

// Where the text of `record` ends: the generated code is a few times as long.
std::uint64_t source_extent(const Template& record) {
  if (record.elements.empty()) return 0;
  const auto& payload = record.elements.back().payload;
  if (const Text* text = std::get_if<Text>(&payload)) return text->token.end_index();
  if (const Expr* expr = std::get_if<Expr>(&payload)) return expr->token.end_index();
  const Node& node = std::get<Node>(payload);
  const auto* with_body = std::get_if<Node::WithBody>(&node.variant());
  return with_body != nullptr ? with_body->end_tag.token.end_index() : node.start_tag().token.end_index();
}

}  // namespace

void emit_python_value(std::string& out, const CompiledValue& value) {
  PythonWriter writer(out);
  emit_value(writer, value);
}

void emit_python_list(std::string& out, const CompiledValues& values) {
  PythonWriter writer(out);
  writer.open(ContainerKind::list, {});
  for (const CompiledValue& value : values) emit_value(writer, value);
  writer.close();
}

std::string python_generate_code(CompiledValues values, std::size_t most_nested) {
  std::string out(kFunctionHead);
  PythonWriter writer(out);
  writer.open(ContainerKind::list, {});
  // Each value is released as soon as it is printed, while what it holds is still in the cache.
  for (CompiledValue& value : values) {
    emit_value(writer, value);
    CompiledValue printed = std::move(value);
  }
  writer.close();
  out += kFunctionTail;
  if (writer.most_nested() <= most_nested) return out;
  return python_statements(out, most_nested);
}

std::expected<std::string, CompileError> python_compile_template(const Template& record, std::size_t most_nested) {
  // Room for the usual growth up front (pages never written cost nothing); a hand-built tree's
  // positions may be anything, so the room stays bounded.
  constexpr std::uint64_t kGrowth = 3;
  constexpr std::uint64_t kMostReserved = std::uint64_t{1} << 24;
  std::string out;
  out.reserve(kFunctionHead.size() + kFunctionTail.size() + kGrowth * std::min(source_extent(record), kMostReserved));
  out += kFunctionHead;
  PythonWriter writer(out);
  writer.open(ContainerKind::list, {});
  if (auto compiled = compile_template_into(record, writer); !compiled) return std::unexpected(std::move(compiled.error()));
  writer.close();
  out += kFunctionTail;
  if (writer.most_nested() <= most_nested) return out;
  return python_statements(out, most_nested);
}

}  // namespace template_compiler
