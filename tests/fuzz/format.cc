// format_template and the embedded-format protocol. What the formatter returns formats to itself;
// a provider that returns every body unchanged gets a page back that formats to itself too.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "template_formatter/embedded_format.h"
#include "template_formatter/format_driver.h"

namespace {

// The rules on a body's own text (a closing delimiter in it, a template delimiter, bytes that cannot
// be reframed) refuse that text whoever gives it back; the layout must never refuse unchanged bodies.
bool judges_the_body_text(const std::string& refusal) { return refusal.starts_with("provider output for "); }

void formats_to_itself(const std::string& page, std::string_view what) {
  auto again = template_formatter::format_source(page);
  if (!again) fuzz::broken(std::string(what) + " is refused when formatted again: " + again.error().message);
  if (*again != page) fuzz::broken(std::string(what) + " changes when formatted again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = fuzz::python_text(data, size);
  if (!text) return -1;
  if (auto formatted = template_formatter::format_source(*text)) formats_to_itself(*formatted, "the formatted page");

  auto plan = template_formatter::prepare_embedded_format(*text);
  if (!plan) return 0;
  std::vector<template_formatter::EmbeddedResult> unchanged;
  for (const auto& request : plan->requests) {
    unchanged.push_back({"formatted", plan->id, request.region_id, request.normalized_body, "id@1", std::nullopt});
  }
  auto composed = template_formatter::finish_embedded_format(*plan, unchanged);
  if (composed) {
    formats_to_itself(composed->source, "the page composed of unchanged bodies");
  } else if (!judges_the_body_text(composed.error().message)) {
    fuzz::broken("unchanged bodies are refused: " + composed.error().message);
  }
  return 0;
}
