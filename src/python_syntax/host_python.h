#pragma once
#include <cstddef>

namespace python_syntax {

// What the interpreter that will compile a text reads, where it differs between interpreters:
// the caller finds it out and passes it in, so the parser refuses what that interpreter would.
struct HostPython {
  // Python's limit on the digits of a decimal integer it converts from text; 0: none.
  std::size_t max_integer_digits = 4300;
  // Whether the interpreter reads the character in an identifier, first or later; null when its
  // Unicode version is the one of our own tables. Must be safe to call from any thread.
  bool (*reads_identifier_character)(char32_t code_point, bool first) = nullptr;
  // Whether the interpreter counts the character printable, which decides the wording of its
  // message for a character it refuses; set together with `reads_identifier_character`.
  bool (*is_printable)(char32_t code_point) = nullptr;
};

}  // namespace python_syntax
