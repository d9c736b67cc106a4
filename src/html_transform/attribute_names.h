#pragma once
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace html_transform {

// Whether `name` can be written into a start tag as ` name=""` and read back as one attribute
// name: it is not empty and holds no ASCII whitespace, no control character (C0, DEL, C1) and
// none of `"`, `'`, `<`, `>`, `/`, `=`, any of which would end the name or the tag early.
bool is_writable_attribute_name(std::string_view name);

// Attribute names that have passed `is_writable_attribute_name`, the only kind the functions
// that splice names into tags take. A view of the caller's names, which must outlive it.
class AttributeNames {
 public:
  AttributeNames() = default;

  // Refuses the list at its first name that cannot be written, with a message naming the list
  // (`list_name`) and the name.
  static std::expected<AttributeNames, std::string> check(std::string_view list_name,
                                                          std::span<const std::string_view> names);

  std::span<const std::string_view> names() const { return names_; }

 private:
  explicit AttributeNames(std::span<const std::string_view> names) : names_(names) {}

  std::span<const std::string_view> names_;
};

// ` name=""` for each name, in order: the names as written into a tag.
std::string splice_text(const AttributeNames& names);

}  // namespace html_transform
