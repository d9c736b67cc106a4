/*
 * Serialises a date, time or date-time parse result as one JSON object with the members state,
 * value and error, in that order. The three public functions differ only in the field writer they
 * pass to a shared template, which owns the output string and chooses between a value and null.
 */
#include <array>

#include "json/writer.h"
#include "temporal_input/temporal_input.h"

namespace temporal_input {
namespace {

void write_date(json::ObjectWriter& object, const DateValue& date) {
  json::write_integer(object.member("year"), date.year);
  json::write_integer(object.member("month"), date.month);
  json::write_integer(object.member("day"), date.day);
}

void write_time(json::ObjectWriter& object, const TimeValue& time) {
  json::write_integer(object.member("hour"), time.hour);
  json::write_integer(object.member("minute"), time.minute);
  json::write_integer(object.member("second"), time.second);
  json::write_integer(object.member("nanosecond"), time.nanosecond);
}

void write_date_time(json::ObjectWriter& object, const DateTimeValue& value) {
  // Both writers add to the same object, so a date-time is flat: year through nanosecond sit side
  // by side, with no nested date or time.
  write_date(object, value.date);
  write_time(object, value.time);
}

template <class Value, class WriteValue>
std::string write_result(const TemporalParseResult<Value>& result, WriteValue&& write_value) {
  std::string out;
  json::ObjectWriter object(out);
  json::write_string(object.member("state"), parse_state_text(result.state));
  std::string& value = object.member("value");
  // The optional is tested as well as the state, so a valid result without a value writes null
  // instead of dereferencing an empty optional.
  if (result.state == ParseState::valid && result.value) {
    json::ObjectWriter fields(value);
    write_value(fields, *result.value);
    fields.close();
  } else {
    json::write_null(value);
  }
  std::string& error = object.member("error");
  if (result.state == ParseState::valid) {
    json::write_null(error);
  } else {
    json::write_string(error, result.error);
  }
  object.close();
  return out;
}

}  // namespace

std::string write_date_parse_value(const DateParseResult& result) { return write_result(result, write_date); }
std::string write_time_parse_value(const TimeParseResult& result) { return write_result(result, write_time); }
std::string write_datetime_parse_value(const DateTimeParseResult& result) {
  return write_result(result, write_date_time);
}

}  // namespace temporal_input
