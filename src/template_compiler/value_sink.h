#pragma once
// Compiled values as a stream, in the order they are printed: the compiler writes the values of
// a template into a sink as it goes, so a backend can print the generated code without the
// whole value tree ever being held, and the tree is one more sink (`ValueTreeBuilder`).
#include <cstdint>
#include <string_view>
#include <vector>

#include "template_compiler/compiled_value.h"

namespace template_compiler {

enum class ContainerKind : std::uint8_t { tuple, list, call };

class ValueSink {
 public:
  virtual ~ValueSink() = default;
  // One value each, the kinds of compiled_value.h.
  virtual void raw(std::string_view text) = 0;
  virtual void escaped(std::string_view text) = 0;
  virtual void plain(std::string_view text) = 0;
  virtual void uint(std::uint64_t number) = 0;
  virtual void boolean(bool flag) = 0;
  // A tuple, list or call (named `name`) whose items are the values up to the matching close().
  virtual void open(ContainerKind kind, std::string_view name = {}) = 0;
  virtual void close() = 0;
  // Template content: joined to the value just before it when that is a literal of the same
  // container too, else a new escaped value (empty when `piece` is).
  virtual void literal(std::string_view piece) = 0;
};

// Writes `value` into `sink`; trees of any depth are walked without recursion.
void emit_value(ValueSink& sink, const CompiledValue& value);

// Builds the values it receives as a tree, appending the top-level ones to `values`.
class ValueTreeBuilder final : public ValueSink {
 public:
  explicit ValueTreeBuilder(CompiledValues& values) : values_(values) {}

  void raw(std::string_view text) override { add(raw_value(std::string(text))); }
  void escaped(std::string_view text) override { add(escaped_value(std::string(text))); }
  void plain(std::string_view text) override { add(plain_value(std::string(text))); }
  void uint(std::uint64_t number) override { add(uint_value(number)); }
  void boolean(bool flag) override { add(bool_value(flag)); }
  void open(ContainerKind kind, std::string_view name = {}) override;
  void close() override;
  void literal(std::string_view piece) override;

 private:
  CompiledValues& items();
  void add(CompiledValue value);

  CompiledValues& values_;
  std::vector<CompiledValue> open_;  // the containers being filled, innermost last
  bool in_literal_ = false;
};

}  // namespace template_compiler
