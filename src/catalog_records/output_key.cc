/*
 * Renders output keys as text: message menu with attribute title gives menu.title.
 */
#include "catalog_records/output_key.h"

namespace catalog_records {

std::string output_key_text(const OutputKey& key) {
  if (!key.attribute) return key.message_id;
  return key.message_id + "." + *key.attribute;
}

}  // namespace catalog_records
