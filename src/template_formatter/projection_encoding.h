#pragma once
// The compact form of a contract projection written as the projector walks a tree, item by item,
// so that a page's form is made without the records of the whole page: those are several times
// the size of its tree, and the driver holds the tree while it projects.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "template_formatter/contract_projection.h"

namespace template_formatter {

// What the projector makes of a body and its items: their forms, each exactly the bytes
// `encoded_projection` writes for the record it stands for.
struct EncodedForm {
  using Item = std::string;
  using Body = std::string;
  using Document = std::string;
  static Item text(std::string_view text);
  static Item expression(std::string single_line);
  static Item template_comment(std::string_view text);
  static Item node(StartTagProjection&& start_tag, std::optional<EndTagProjection>&& end_tag,
                   std::optional<Body>&& body);
  static Body body(std::vector<Item>&& items, std::vector<GapProjection>&& gaps);
  static Document document(Body&& body, std::vector<CommentProjection>&& comments);
};

}  // namespace template_formatter
