#include "html_transform/transform.h"

#include <cstdint>

#include "html_transform/element_names.h"
#include "html_transform/markup_reader.h"
#include "html_transform/markup_writer.h"
#include "html_transform/tracked_attribute.h"

namespace html_transform {
namespace {

// Records what was added to a start tag when it carries the tracked attribute, read from the
// tag as written (`splice` inserted at `splice_at` of its content), so an added name is found
// exactly as the output shows it.
template <class Unit>
void track_attributes(const TransformSettings& settings, std::basic_string_view<Unit> tracked,
                      std::basic_string_view<Unit> content, std::size_t splice_at, std::basic_string_view<Unit> splice,
                      bool root, std::vector<BasicCapturedAttributes<Unit>>& captured) {
  std::basic_string<Unit> written;
  if (!splice.empty()) {
    written.reserve(content.size() + splice.size());
    written.append(content.substr(0, splice_at)).append(splice).append(content.substr(splice_at));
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
std::expected<void, MarkupError> transform_html_into(std::basic_string<Unit>& out, std::basic_string_view<Unit> html,
                                                     const TransformSettings& settings,
                                                     const SettingsInUnits<Unit>& units, bool check_end_names,
                                                     std::vector<BasicCapturedAttributes<Unit>>& captured) {
  using Text = std::basic_string_view<Unit>;
  BasicMarkupReader<Unit> reader(html, check_end_names);
  // Start tags mostly grow by a splice; most pages fit.
  out.reserve(out.size() + html.size() + html.size() / 4);
  // Most of the text is written as read, so the output copies runs of the input and writes
  // only where an event's written form differs: the input up to `copied` is in `out`.
  std::size_t copied = reader.position();
  const auto copy_to = [&](std::size_t end) {
    out.append(html.data() + copied, end - copied);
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
        const bool void_start = event->kind == MarkupEventKind::start_tag &&
                                classify_element(tag_name(event->content)) == ElementClass::void_element;
        const bool opens = event->kind == MarkupEventKind::start_tag && !void_start;
        const Text splice = root ? units.root_splice : units.all_splice;
        if (units.tracked_attribute) {
          track_attributes(settings, *units.tracked_attribute, event->content, event->append_at, splice, root,
                           captured);
        }
        copy_to(static_cast<std::size_t>(event->content.data() - html.data()) + event->append_at);
        out.append(splice);
        // A void start tag is written `<x/>`, unless its `>` ends an unquoted value, as written,
        // that the `/` would join. The tag's own `>` or `/>` comes with the next run copied.
        const bool ends_in_value =
            event->ends_in_unquoted_value && (splice.empty() || event->append_at < event->content.size());
        if (void_start && !ends_in_value) {
          copy_to(content_end());
          out.push_back('/');
        }
        if (opens) ++depth;
        break;
      }
      case MarkupEventKind::end_tag:
        if (classify_element(event->content) == ElementClass::void_element) {
          copy_to(start);  // `<br>` was already written as `<br/>`
        } else {
          --depth;
          if (content_end() + 1 == reader.position()) break;  // as read
          copy_to(content_end());
          out.push_back('>');
        }
        copied = reader.position();
        break;
      case MarkupEventKind::doctype: {
        copy_to(start);
        write_event(out, *event);
        copied = reader.position();
        break;
      }
      case MarkupEventKind::end_of_input:
        copy_to(html.size());
        return {};
      default:
        break;  // written as read
    }
  }
}

std::expected<TransformedHtml, MarkupError> transform_html(std::string_view html, const TransformSettings& settings,
                                                           bool check_end_names) {
  const std::string all_splice = splice_text(settings.all_attributes);
  const std::string root_splice = splice_text(settings.root_attributes) + all_splice;
  const SettingsInUnits<char> units{root_splice, all_splice, settings.tracked_attribute};
  TransformedHtml result;
  auto written = transform_html_into<char>(result.html, html, settings, units, check_end_names, result.captured);
  if (!written) return std::unexpected(std::move(written.error()));
  return result;
}

#define NELVO_INSTANTIATE_TRANSFORM(Unit)                                                                         \
  template std::expected<void, MarkupError> transform_html_into(                                                  \
      std::basic_string<Unit>&, std::basic_string_view<Unit>, const TransformSettings&, const SettingsInUnits<Unit>&, \
      bool, std::vector<BasicCapturedAttributes<Unit>>&);

NELVO_INSTANTIATE_TRANSFORM(char)
NELVO_INSTANTIATE_TRANSFORM(char16_t)
NELVO_INSTANTIATE_TRANSFORM(char32_t)

}  // namespace html_transform
