// safe_eval's path: the sandbox rewrite of one expression, then its printing.
#include "fuzz/fuzz_support.h"
#include "python_safe_eval/transformer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = fuzz::python_text(data, size);
  if (!text) return -1;
  (void)python_safe_eval::sandboxed_source(*text);
  return 0;
}
