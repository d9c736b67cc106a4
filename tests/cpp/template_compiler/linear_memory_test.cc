// A tree as deep as the parser allows, holding many siblings, takes memory in proportion to its
// text: the used variables and comments of the innermost body are not copied into each of the
// hundreds of bodies around it. Live heap bytes are counted by replacing the global allocation
// functions of this test program.
#include <malloc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "template_compiler/code_generation.h"
#include "template_compiler/compiler.h"
#include "template_parser/template_parser.h"

namespace {

std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void* counted_allocation(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  const std::size_t now = live_bytes += malloc_usable_size(block);
  std::size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void counted_release(void* block) {
  if (block == nullptr) return;
  live_bytes -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* block) noexcept { counted_release(block); }
void operator delete[](void* block) noexcept { counted_release(block); }
void operator delete(void* block, std::size_t) noexcept { counted_release(block); }
void operator delete[](void* block, std::size_t) noexcept { counted_release(block); }

namespace template_compiler {

using template_parser::kMaxOpenTags;
using template_parser::parse_template_source;

namespace {

// Peak live heap bytes, above those live before, of parsing and compiling `source`.
std::size_t peak_of_parse_and_compile(const std::string& source) {
  const std::size_t before = live_bytes.load();
  peak_bytes = before;
  {
    auto parsed = parse_template_source(source, std::nullopt, nullptr);
    EXPECT_TRUE(parsed.has_value());
    if (!parsed) return 0;
    auto values = compile_template_ast(*parsed);
    EXPECT_TRUE(values.has_value());
    if (!values) return 0;
    EXPECT_TRUE(generate_code(TemplateLanguage::python, std::move(*values)).has_value());
  }
  return peak_bytes.load() - before;
}

std::string deep_and_wide(std::size_t siblings) {
  constexpr std::size_t kDepth = kMaxOpenTags;
  std::string source;
  for (std::size_t level = 0; level < kDepth; ++level) source += "<div>";
  for (std::size_t i = 0; i < siblings; ++i) source += "{{ x }}{# c #}";
  for (std::size_t level = 0; level < kDepth; ++level) source += "</div>";
  return source;
}

TEST(LinearMemory, DeepTreeOfManySiblingsTakesMemoryInProportionToItsText) {
  const std::string small = deep_and_wide(25'000);
  const std::string large = deep_and_wide(100'000);
  const std::size_t small_peak = peak_of_parse_and_compile(small);
  const std::size_t large_peak = peak_of_parse_and_compile(large);
  // Four times the siblings: well under five times the memory, and a bounded amount per byte
  // (a copy of the innermost lists per level would take hundreds of times more).
  EXPECT_LT(large_peak, small_peak * 5);
  EXPECT_LT(large_peak / large.size(), 400u);
}

}  // namespace
}  // namespace template_compiler
