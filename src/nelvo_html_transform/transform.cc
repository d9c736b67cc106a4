#include "nelvo_html_transform/transform.h"

#include <cstdint>

#include "nelvo_html_transform/element_names.h"
#include "nelvo_html_transform/markup_reader.h"
#include "nelvo_html_transform/markup_writer.h"
#include "nelvo_html_transform/tracked_attribute.h"

namespace nelvo_html_transform {
namespace {

// The tag's content as it will be written, appended attributes included.
std::string written_content(const StartTag& tag) {
  std::string content(tag.content);
  for (std::string_view name : tag.appended) {
    content += ' ';
    content += name;
    content += "=\"\"";
  }
  return content;
}

}  // namespace

void add_and_track_attributes(const TransformSettings& settings, StartTag& tag, bool root,
                              std::vector<CapturedAttributes>& captured) {
  const std::size_t first_added = tag.appended.size();
  const auto append = [&](const AttributeNames& names) {
    tag.appended.insert(tag.appended.end(), names.names().begin(), names.names().end());
  };
  if (root) append(settings.root_attributes);
  append(settings.all_attributes);
  if (!settings.tracked_attribute) return;

  // Read the tag as written, so an added name is found exactly as the output will show it.
  const std::string written = tag.appended.empty() ? std::string() : written_content(tag);
  const auto value = tracked_attribute_value(tag.appended.empty() ? tag.content : std::string_view(written),
                                             *settings.tracked_attribute);
  if (!value) return;
  CapturedAttributes entry{std::string(*value), {}};
  entry.added.assign(tag.appended.begin() + static_cast<std::ptrdiff_t>(first_added), tag.appended.end());
  captured.push_back(std::move(entry));
}

std::expected<TransformedHtml, MarkupError> transform_html(std::string_view html, const TransformSettings& settings,
                                                           bool check_end_names) {
  MarkupReader reader(html, check_end_names);
  TransformedHtml result;
  // What start tags get, written once: at the root the root attributes and then all
  // attributes, elsewhere all attributes.
  const std::string all_text = splice_text(settings.all_attributes);
  const std::string root_text = splice_text(settings.root_attributes) + all_text;
  // Reserved once: every construct that can grow starts at a `<` of the input, a tag by its
  // attributes and the `/` of `<br/>`, a DOCTYPE by at most the blank after its keyword; end
  // tags, references and text never grow.
  std::string& out = result.html;
  std::size_t tags = 0;
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) ++tags;
  out.reserve(html.size() + tags * (root_text.size() + 1));
  // Open non-void elements as written; never clamped. Wider than any input can drive it.
  std::int64_t depth = 0;
  StartTag tag;
  for (;;) {
    auto event = reader.next();
    if (!event) return std::unexpected(std::move(event.error()));
    switch (event->kind) {
      case MarkupEventKind::start_tag:
      case MarkupEventKind::empty_element_tag: {
        const bool root = depth == 0;
        const bool opens =
            event->kind == MarkupEventKind::start_tag && !is_void_element(StartTag{event->content, {}}.name());
        if (settings.tracked_attribute) {
          tag.content = event->content;
          tag.appended.clear();
          add_and_track_attributes(settings, tag, root, result.captured);
        }
        write_tag(out, event->content, root ? root_text : all_text, !opens);
        if (opens) ++depth;
        break;
      }
      case MarkupEventKind::end_tag:
        if (is_void_element(event->content)) break;  // `<br>` was already written as `<br/>`
        write_event(out, *event);
        --depth;
        break;
      case MarkupEventKind::end_of_input:
        return result;
      default:
        write_event(out, *event);
    }
  }
}

}  // namespace nelvo_html_transform
