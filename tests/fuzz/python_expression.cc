// safe_eval's path: the sandbox rewrite of one expression, then its printing.
#include "fuzz/fuzz_support.h"
#include "python_safe_eval/transformer.h"
#include "python_syntax/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = fuzz::python_text(data, size);
  if (!text) return -1;
  auto rewritten = python_safe_eval::rewrite_expression_source(*text);
  if (rewritten) python_syntax::print_expression(*rewritten);
  return 0;
}
