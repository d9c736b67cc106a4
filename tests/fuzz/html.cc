// mark_html and transform_html, on the text in the units a Python str of it would store. Cutting
// at the marks loses nothing: the segments and placeholders tile the input. The attributes
// transform_html adds are the only difference they make: removed, the page is the one written
// without them (see only_splices_added).
#include <array>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "html_transform/attribute_names.h"
#include "html_transform/marker.h"
#include "html_transform/transform.h"

namespace {

constexpr std::string_view kMarkerPrefix = "data-fuzz-";
constexpr std::array<std::string_view, 1> kRootNames{"data-fuzz-root"};
constexpr std::array<std::string_view, 1> kAllNames{"data-fuzz-all"};

template <class Unit>
std::basic_string<Unit> in_units(std::string_view ascii) {
  return std::basic_string<Unit>(ascii.begin(), ascii.end());
}

void within(std::size_t start, std::size_t end, std::size_t lower, std::size_t upper, std::string_view what) {
  if (start > end || start < lower || end > upper) fuzz::broken(what);
}

template <class Unit>
void check_marks(std::basic_string_view<Unit> html) {
  const std::basic_string<Unit> placeholder = in_units<Unit>("data-placeholder");
  const html_transform::MarkedHtml marked = html_transform::mark_html(html, std::optional(std::basic_string_view<Unit>(placeholder)));
  if (marked.segments.size() != marked.placeholders.size() + 1) fuzz::broken("not one segment more than placeholders");
  std::size_t next = 0;
  auto follow = [&](const html_transform::MarkedText& text) {
    if (text.start != next) fuzz::broken("the marked pieces do not tile the input");
    within(text.start, text.end, 0, html.size(), "a marked piece outside the input");
    std::size_t previous = text.start;
    for (std::size_t point : text.splice_points) {
      within(previous, point, text.start, text.end, "splice points out of order or outside their piece");
      previous = point;
    }
    next = text.end;
  };
  for (std::size_t i = 0; i < marked.placeholders.size(); ++i) {
    follow(marked.segments[i]);
    const html_transform::MarkedPlaceholder& cut = marked.placeholders[i];
    follow(cut.html);
    within(cut.id_start, cut.id_end, cut.html.start, cut.html.end, "a placeholder id outside its element");
  }
  follow(marked.segments.back());
  if (next != html.size()) fuzz::broken("the marked pieces end before the input");
}

// Whether `marked` is `plain` with `splice`s added. A void start tag whose last value is unquoted
// is written without its `/` when nothing follows the value (a `/` would join it), so after a
// splice a `/>` may stand for a `>`.
bool only_splices_added(std::string_view marked, std::string_view plain) {
  constexpr std::array<std::string_view, 2> kSplices{" data-fuzz-root=\"\"", " data-fuzz-all=\"\""};
  std::size_t at = 0, plain_at = 0;
  bool after_splice = false;
  while (at < marked.size()) {
    bool spliced = false;
    for (std::string_view splice : kSplices) {
      if (marked.substr(at).starts_with(splice)) at += splice.size(), spliced = true;
    }
    if (spliced) {
      after_splice = true;
      continue;
    }
    if (after_splice && marked.substr(at).starts_with("/>") && plain.substr(plain_at).starts_with(">")) ++at;
    after_splice = false;
    if (plain_at >= plain.size() || marked[at] != plain[plain_at]) return false;
    ++at, ++plain_at;
  }
  return plain_at == plain.size();
}

void check_transform(std::string_view html, bool check_end_names) {
  auto root = html_transform::AttributeNames::check("root_attributes", kRootNames);
  auto all = html_transform::AttributeNames::check("all_attributes", kAllNames);
  if (!root || !all) fuzz::broken("the harness's attribute names are refused");
  const html_transform::TransformSettings marked{*root, *all, std::string_view("id")};
  auto with_marks = html_transform::transform_html(html, marked, check_end_names);
  auto plain = html_transform::transform_html(html, {}, check_end_names);
  if (with_marks.has_value() != plain.has_value()) fuzz::broken("added attributes change whether the page is read");
  if (!with_marks || html.find(kMarkerPrefix) != std::string_view::npos) return;
  if (!only_splices_added(with_marks->html, plain->html)) {
    fuzz::broken("removing the added attributes does not give the plain transform");
  }
}

// transform_html as it reads a str of wide characters in place.
template <class Unit>
void transform_in_units(std::basic_string_view<Unit> html) {
  auto root = html_transform::AttributeNames::check("root_attributes", kRootNames);
  auto all = html_transform::AttributeNames::check("all_attributes", kAllNames);
  if (!root || !all) fuzz::broken("the harness's attribute names are refused");
  const std::basic_string<Unit> root_splice = in_units<Unit>(" data-fuzz-root=\"\" data-fuzz-all=\"\"");
  const std::basic_string<Unit> all_splice = in_units<Unit>(" data-fuzz-all=\"\"");
  const std::basic_string<Unit> tracked = in_units<Unit>("id");
  const html_transform::SettingsInUnits<Unit> units{root_splice, all_splice, std::basic_string_view<Unit>(tracked)};
  std::basic_string<Unit> out;
  std::vector<html_transform::BasicCapturedAttributes<Unit>> captured;
  (void)html_transform::transform_html_into(out, html, {*root, *all, std::string_view("id")}, units, true, captured);
}

// The text as a Python str stores it: Latin-1 bytes, UTF-16 or UTF-32 units, by its widest character.
void check_in_stored_units(std::string_view text) {
  std::u32string code_points;
  char32_t widest = 0;
  for (std::size_t at = 0; at < text.size();) {
    const unicode::DecodedChar decoded = unicode::decode_at(text, at);
    code_points += decoded.code_point;
    widest = std::max(widest, decoded.code_point);
    at += decoded.length;
  }
  if (widest < 0x100) {
    const std::string latin1(code_points.begin(), code_points.end());
    check_marks<char>(latin1);
  } else if (widest < 0x10000) {
    const std::u16string units(code_points.begin(), code_points.end());
    check_marks<char16_t>(units);
    transform_in_units<char16_t>(units);
  } else {
    check_marks<char32_t>(code_points);
    transform_in_units<char32_t>(code_points);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = fuzz::python_text(data, size);
  if (!text) return -1;
  check_in_stored_units(*text);
  check_transform(*text, false);
  check_transform(*text, true);
  return 0;
}
