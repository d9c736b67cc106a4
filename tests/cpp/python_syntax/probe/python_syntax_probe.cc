// Differential-test driver: our parser on expressions read from stdin, for comparison with
// CPython. Input: records of "<byte length>\n<bytes>". Output, one JSON line per record:
//   {"ok":true,"nodes":[[kind,start,end],...],"printed":"...","compile_error":null}
//     kind is the node kind number, or "keyword"/"arg"; compile_error is what
//     find_compile_error finds, as {"description":"...","start":s,"end":e}
//   {"ok":false,"error":"...","start":s,"end":e}
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "json_text.h"
#include "probe_records.h"
#include "python_syntax/compile_checks.h"
#include "python_syntax/parser.h"
#include "python_syntax/printer.h"

namespace {

using namespace python_syntax;

// The kind is inserted as finished JSON, so a word must arrive with its own quotes. The comma is
// chosen from the last character written: '[' means the list was just opened, while an earlier
// entry leaves ']'. So out must not be empty and must end inside the list.
void append_node(std::string& out, const std::string& kind, ByteRange range) {
  out += out.back() == '[' ? "[" : ",[";
  out += kind + "," + std::to_string(range.start) + "," + std::to_string(range.end) + "]";
}

std::string report(std::string_view text) {
  const auto tree = parse_expression(text);
  std::string out;
  if (!tree) {
    out += "{\"ok\":false,\"error\":";
    append_json_string(out, tree.error().description);
    out += ",\"start\":" + std::to_string(tree.error().range.start) + ",\"end\":" + std::to_string(tree.error().range.end) + "}";
    return out;
  }
  out += "{\"ok\":true,\"nodes\":[";
  // Entries follow the order in which the tree stores its nodes. Keywords and parameters are
  // fields of Call and Lambda, so they are written straight after the node that owns them.
  for (const Node& node : tree->nodes) {
    append_node(out, std::to_string(static_cast<int>(node.kind())), node.range);
    if (const auto* call = std::get_if<Call>(&node.data)) {
      for (const Keyword& keyword : call->keywords) append_node(out, "\"keyword\"", keyword.range);
    } else if (const auto* lambda = std::get_if<Lambda>(&node.data)) {
      for (const Parameter& parameter : lambda->parameters) append_node(out, "\"arg\"", parameter.range);
    }
  }
  out += "],\"printed\":";
  append_json_string(out, print_expression(*tree).value());
  out += ",\"compile_error\":";
  // This check runs on a tree that already parsed, so a record can have "ok":true and a
  // compile_error together.
  if (const std::optional<SyntaxError> error = find_compile_error(*tree)) {
    out += "{\"description\":";
    append_json_string(out, error->description);
    out += ",\"start\":" + std::to_string(error->range.start) + ",\"end\":" + std::to_string(error->range.end) + "}";
  } else {
    out += "null";
  }
  out += "}";
  return out;
}

}  // namespace

// read_probe_records returns only at the end of stdin, so the caller has to close its side before
// the first line of output appears.
int main() {
  for (const std::string& record : read_probe_records()) std::cout << report(record) << '\n';
  return 0;
}
