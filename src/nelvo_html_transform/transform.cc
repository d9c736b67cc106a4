#include "nelvo_html_transform/transform.h"

#include <cstdint>

#include "nelvo_html_transform/element_names.h"
#include "nelvo_html_transform/markup_reader.h"
#include "nelvo_html_transform/markup_writer.h"
#include "nelvo_html_transform/tracked_attribute.h"
#include "nelvo_html_transform/unit_search.h"

namespace nelvo_html_transform {
namespace {

// Records what was added to a start tag when it carries the tracked attribute, read from the
// tag as written, so an added name is found exactly as the output shows it.
template <class Unit>
void track_attributes(const TransformSettings& settings, std::basic_string_view<Unit> tracked,
                      std::basic_string_view<Unit> content, std::basic_string_view<Unit> splice, bool root,
                      std::vector<BasicCapturedAttributes<Unit>>& captured) {
  std::basic_string<Unit> written;
  if (!splice.empty()) {
    written.reserve(content.size() + splice.size());
    written.append(content).append(splice);
  }
  const auto value = tracked_attribute_value(splice.empty() ? content : std::basic_string_view<Unit>(written), tracked);
  if (!value) return;
  BasicCapturedAttributes<Unit> entry{std::basic_string<Unit>(*value), {}};
  if (root) entry.added.assign(settings.root_attributes.names().begin(), settings.root_attributes.names().end());
  entry.added.insert(entry.added.end(), settings.all_attributes.names().begin(), settings.all_attributes.names().end());
  captured.push_back(std::move(entry));
}

}  // namespace

template <class Unit>
std::expected<BasicTransformedHtml<Unit>, MarkupError> transform_html(std::basic_string_view<Unit> html,
                                                                      const TransformSettings& settings,
                                                                      const SettingsInUnits<Unit>& units,
                                                                      bool check_end_names) {
  using Text = std::basic_string_view<Unit>;
  BasicMarkupReader<Unit> reader(html, check_end_names);
  BasicTransformedHtml<Unit> result;
  // Reserved once: every construct that can grow starts at a `<` of the input, a tag by its
  // attributes and the `/` of `<br/>`, a DOCTYPE by at most the blank after its keyword; end
  // tags, references and text never grow.
  std::basic_string<Unit>& out = result.html;
  std::size_t tags = 0;
  for (std::size_t at = find_unit(html, '<', 0); at != Text::npos; at = find_unit(html, '<', at + 1)) ++tags;
  out.reserve(html.size() + tags * (units.root_splice.size() + 1));
  // Most of the text is written as read, so the output copies runs of the input and writes
  // only where an event's written form differs: the input up to `copied` is in `out`.
  std::size_t copied = reader.position();
  const auto copy_to = [&](std::size_t end) {
    out.append(html.substr(copied, end - copied));
    copied = end;
  };
  // Open non-void elements as written; never clamped. Wider than any input can drive it.
  std::int64_t depth = 0;
  for (;;) {
    const std::size_t start = reader.position();
    auto event = reader.next();
    if (!event) return std::unexpected(std::move(event.error()));
    // Where the content of a tag ends in `html`.
    const auto content_end = [&] {
      return static_cast<std::size_t>(event->content.data() - html.data()) + event->content.size();
    };
    switch (event->kind) {
      case MarkupEventKind::start_tag:
      case MarkupEventKind::empty_element_tag: {
        const bool root = depth == 0;
        const bool opens = event->kind == MarkupEventKind::start_tag &&
                           classify_element(tag_name(event->content)) != ElementClass::void_element;
        const Text splice = root ? units.root_splice : units.all_splice;
        if (units.tracked_attribute) {
          track_attributes(settings, *units.tracked_attribute, event->content, splice, root, result.captured);
        }
        copy_to(content_end());
        out.append(splice);
        if (opens) {
          out += Unit('>');
          ++depth;
        } else {
          out += Unit('/');
          out += Unit('>');
        }
        copied = reader.position();
        break;
      }
      case MarkupEventKind::end_tag:
        if (classify_element(event->content) == ElementClass::void_element) {
          copy_to(start);  // `<br>` was already written as `<br/>`
        } else {
          --depth;
          if (content_end() + 1 == reader.position()) break;  // as read
          copy_to(content_end());
          out += Unit('>');
        }
        copied = reader.position();
        break;
      case MarkupEventKind::doctype:
        copy_to(start);
        write_event(out, *event);
        copied = reader.position();
        break;
      case MarkupEventKind::end_of_input:
        copy_to(html.size());
        return result;
      default:
        break;  // written as read
    }
  }
}

std::expected<TransformedHtml, MarkupError> transform_html(std::string_view html, const TransformSettings& settings,
                                                           bool check_end_names) {
  const std::string all_splice = splice_text(settings.all_attributes);
  const std::string root_splice = splice_text(settings.root_attributes) + all_splice;
  return transform_html<char>(html, settings, {root_splice, all_splice, settings.tracked_attribute}, check_end_names);
}

template std::expected<BasicTransformedHtml<char>, MarkupError> transform_html(std::string_view,
                                                                               const TransformSettings&,
                                                                               const SettingsInUnits<char>&, bool);
template std::expected<BasicTransformedHtml<char16_t>, MarkupError> transform_html(
    std::u16string_view, const TransformSettings&, const SettingsInUnits<char16_t>&, bool);
template std::expected<BasicTransformedHtml<char32_t>, MarkupError> transform_html(
    std::u32string_view, const TransformSettings&, const SettingsInUnits<char32_t>&, bool);

}  // namespace nelvo_html_transform
