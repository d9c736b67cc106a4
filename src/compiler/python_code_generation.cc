// Printing of compiled values as Python source:
//   raw          the text as it is
//   escaped      """text""" with \ " CR and NUL escaped (line feeds stay raw inside the
//                triple quotes; NUL is written \x00 because CPython refuses a NUL in source)
//   plain        "text", unescaped (the compiler only gives it names and fixed words)
//   uint, bool   decimal digits; True or False
//   tuple        () or (a,) or (a, b,)
//   list         [] or [a,] or [a, b,]
//   call         name(a, b) with no trailing comma
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

#include "compiler/python_code_generation.h"

namespace nelvo_template_parser {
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

// Bytes are copied in runs between the bytes to escape.
void append_escaped_literal(std::string& out, std::string_view text) {
  out += R"(""")";
  std::size_t run = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!kEscapedBytes[static_cast<unsigned char>(text[at])]) continue;
    out.append(text.substr(run, at - run));
    out += escape_of(text[at]);
    run = at + 1;
  }
  out.append(text.substr(run));
  out += R"(""")";
}

// A container whose items are being printed; `close` ends it.
struct OpenContainer {
  const CompiledValues* items;
  std::size_t next;
  std::string_view close;
};

// Prints a leaf, or opens a container (pushed when it has items). Containers nest as deep as
// the template does, so the walk keeps its own stack rather than recursing.
struct Printer {
  std::string& out;
  std::vector<OpenContainer>& open;

  void operator()(const CompiledRaw& raw) const { out += raw.text; }
  void operator()(const CompiledEscaped& escaped) const { append_escaped_literal(out, escaped.text); }
  void operator()(const CompiledPlain& plain) const {
    out += '"';
    out += plain.text;
    out += '"';
  }
  void operator()(const CompiledUInt& number) const {
    char digits[std::numeric_limits<std::uint64_t>::digits10 + 1];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number.number);
    out.append(digits, written.ptr);
  }
  void operator()(const CompiledBool& flag) const { out += flag.flag ? "True" : "False"; }
  void operator()(const CompiledTuple& tuple) const { container(tuple.items, "(", ",)", "()"); }
  void operator()(const CompiledList& list) const { container(list.items, "[", ",]", "[]"); }
  void operator()(const CompiledCall& call) const {
    out += call.name;
    container(call.arguments, "(", ")", "()");
  }

  void container(const CompiledValues& items, std::string_view opening, std::string_view close,
                 std::string_view empty) const {
    if (items.empty()) {
      out += empty;
      return;
    }
    out += opening;
    open.push_back({&items, 0, close});
  }

  void print(const CompiledValue& value) const {
    std::visit(*this, value.payload);
    finish();
  }

  // Prints the items of every open container, closing each when its items are done.
  void finish() const {
    while (!open.empty()) {
      OpenContainer& top = open.back();
      if (top.next == top.items->size()) {
        out += top.close;
        open.pop_back();
        continue;
      }
      if (top.next != 0) out += ", ";
      const CompiledValue& item = (*top.items)[top.next++];
      std::visit(*this, item.payload);  // may grow `open`: `top` is not used after this
    }
  }
};

// "[]", or "[a, b,]". Given values it may change, it releases each as soon as it is printed,
// while what the value holds is still in the cache.
template <class Values>
void print_list(std::string& out, Values& values) {
  if (values.empty()) {
    out += "[]";
    return;
  }
  std::vector<OpenContainer> open;
  Printer printer{out, open};
  out += '[';
  for (std::size_t index = 0; index < values.size(); ++index) {
    if (index != 0) out += ", ";
    printer.print(values[index]);
    if constexpr (!std::is_const_v<Values>) CompiledValue printed = std::move(values[index]);
  }
  out += ",]";
}

}  // namespace

void emit_python_value(std::string& out, const CompiledValue& value) {
  std::vector<OpenContainer> open;
  Printer{out, open}.print(value);
}

void emit_python_list(std::string& out, const CompiledValues& values) { print_list(out, values); }

std::string python_generate_code(CompiledValues values) {
  std::string out = "def generate_template():\n    body = ";
  print_list(out, values);
  out += "\n    return body\n";
  return out;
}

}  // namespace nelvo_template_parser
