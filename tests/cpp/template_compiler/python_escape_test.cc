// Escaped literals of every length around the word size, with each byte that needs an escape at
// each position, printed as a byte-by-byte escape would print them.
#include <gtest/gtest.h>

#include <string>

#include "template_compiler/python_code_generation.h"

namespace template_compiler {
namespace {

std::string escaped_byte_by_byte(const std::string& text) {
  std::string out = R"(""")";
  for (char byte : text) {
    switch (byte) {
      case '\\':
        out += R"(\\)";
        break;
      case '"':
        out += R"(\")";
        break;
      case '\r':
        out += R"(\r)";
        break;
      case '\0':
        out += R"(\x00)";
        break;
      default:
        out += byte;
    }
  }
  return out + R"(""")";
}

TEST(PythonBackend, EscapesEveryPositionOfLongLiterals) {
  for (char special : {'\\', '"', '\r', '\0'}) {
    for (std::size_t size = 1; size <= 40; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text[at] = special;
        text[size - 1 - at] = static_cast<char>(0xC3);  // bytes above 0x7F pass as they are
        if (at % 3 == 0) text[(at * 7) % size] = special;
        std::string out;
        emit_python_value(out, escaped_value(text));
        ASSERT_EQ(out, escaped_byte_by_byte(text)) << "size " << size << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace template_compiler
