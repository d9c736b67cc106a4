/*
 * Turns a parse result into a compact JSON object, with null for an absent value or error so that
 * all three members are there in every state; the error word is looked up by the reason's position
 * in the table.
 */
#include "json/writer.h"
#include "number_input/number_input.h"

namespace number_input {

std::string write_number_parse_result(const NumberParseResult& result) {
  std::string out;
  json::ObjectWriter object(out);
  json::write_string(object.member("state"), parse_state_text(result.state));
  if (result.value) {
    json::write_string(object.member("value"), *result.value);
  } else {
    json::write_null(object.member("value"));
  }
  if (result.error) {
    json::write_string(object.member("error"), kNumberParseReasons[static_cast<std::size_t>(*result.error)].word);
  } else {
    json::write_null(object.member("error"));
  }
  object.close();
  return out;
}

}  // namespace number_input
