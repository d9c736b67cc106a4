// Differential-test driver: templates read from stdin, compiled and printed three ways, for
// CPython to run against each other. Input: records of "<byte length>\n<bytes>". Output, one
// JSON line per record:
//   {"ok":true,"generated":"...","expression":"...","statements":{"1":"...","3":"...",...}}
//     generated: compile_template's source; expression: the same body printed as one
//     expression however deep; statements: printed with brackets nested at most N deep
//   {"ok":false}  when the template is not parsed or not compiled
#include <cstddef>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "python_syntax/probe/json_text.h"
#include "python_syntax/probe/probe_records.h"
#include "template_compiler/code_generation.h"
#include "template_compiler/python_code_generation.h"
#include "template_parser/template_parser.h"

namespace {

using namespace template_compiler;

// Bounds small enough that the templates of the corpora are printed in statements.
constexpr std::size_t kBounds[] = {1, 3, 6, 12};

std::string report(const std::string& text) {
  const auto parsed = template_parser::parse_template_source(text, std::nullopt, nullptr);
  if (!parsed) return "{\"ok\":false}";
  auto generated = compile_template_code(TemplateLanguage::python, *parsed);
  auto values = compile_template_ast(*parsed);
  if (!generated || !values) return "{\"ok\":false}";
  std::string out = "{\"ok\":true,\"generated\":";
  append_json_string(out, *generated);
  out += ",\"expression\":";
  append_json_string(out, python_generate_code(std::move(*values), std::numeric_limits<std::size_t>::max()));
  out += ",\"statements\":{";
  for (const std::size_t bound : kBounds) {
    if (bound != kBounds[0]) out += ',';
    out += "\"" + std::to_string(bound) + "\":";
    append_json_string(out, python_compile_template(*parsed, bound).value());
  }
  out += "}}";
  return out;
}

}  // namespace

int main() {
  for (const std::string& record : read_probe_records()) std::cout << report(record) << '\n';
  return 0;
}
