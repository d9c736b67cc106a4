/*
 * Joins a message id and its optional attribute with a dot, as in "login.title"; without an
 * attribute the id stands alone.
 */
#include "nelvo_catalog_compiler/output_key.h"

namespace nelvo_catalog_compiler {

std::string output_key_text(const OutputKey& key) {
  if (!key.attribute) return key.message_id;
  return key.message_id + "." + *key.attribute;
}

}  // namespace nelvo_catalog_compiler
