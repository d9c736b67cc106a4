// The browser parser artifact: the number and percent input data of one locale for every number
// and percent profile, so a page checks input as the server does.
#include <map>

#include "browser_artifact/browser_artifact.h"
#include "format_registry/format_registry_json.h"
#include "i18n_common/sha256.h"
#include "json/writer.h"
#include "locale_numbers/number_parser_data.h"
#include "locale_numbers/percent_format.h"
#include "locale_value_frame/locale_value_frame.h"

namespace browser_artifact {
namespace {

// Keys in alphabetical order.
void write_number_symbols_json(std::string& out, const locale_numbers::NumberParserData& data,
                               format_registry::NumberNotation notation) {
  json::ObjectWriter object(out);
  json::write_string(object.member("decimal"), data.decimal);
  json::ArrayWriter digits(object.member("digits"));
  for (const std::string& digit : data.digits) json::write_string(digits.element(), digit);
  digits.close();
  json::write_string(object.member("grouping"), data.grouping);
  json::write_string(object.member("minus_prefix"), data.minus_prefix);
  json::write_string(object.member("minus_suffix"), data.minus_suffix);
  format_registry::write_notation_json(object, notation);
  json::write_string(object.member("plus_prefix"), data.plus_prefix);
  json::write_string(object.member("plus_suffix"), data.plus_suffix);
  json::write_integer(object.member("primary_group"), data.primary_group);
  json::write_integer(object.member("secondary_group"), data.secondary_group);
  object.close();
}

void write_percent_profile_json(std::string& out, const locale_numbers::PercentParserData& data,
                                format_registry::PercentAffix affix) {
  json::ObjectWriter object(out);
  format_registry::write_affix_json(object, affix);
  write_number_symbols_json(object.member("numbers"), data.numbers, format_registry::NumberNotation::decimal);
  json::ArrayWriter patterns(object.member("patterns"));
  for (const locale_numbers::PercentPattern& pattern : data.patterns) {
    json::ObjectWriter record(patterns.element());
    json::write_bool(record.member("negative"), pattern.negative);
    json::write_string(record.member("prefix"), pattern.prefix);
    json::write_string(record.member("suffix"), pattern.suffix);
    record.close();
  }
  patterns.close();
  object.close();
}

}  // namespace

std::expected<std::string, I18nDiagnostic> build_browser_parser_artifact(
    const format_registry::FormatRegistrySpec& formats, std::string_view formats_revision, std::string_view locale) {
  // A profile whose data is not cached asks for room for ICU's loads, named as its own failure would be.
  const auto parsed_locale = locale_value_frame::read_format_locale(locale);
  if (!parsed_locale) return std::unexpected(parsed_locale.error());

  // Every number profile before any percent profile: the first failure in this order is reported.
  std::string number_json;
  json::ObjectWriter numbers(number_json);
  for (const auto& [name, profile] : formats.number) {
    const auto data = locale_numbers::load_number_parser_data(**parsed_locale, name);
    if (!data) return std::unexpected(data.error());
    write_number_symbols_json(numbers.member(name), *data, profile.input.notation);
  }
  numbers.close();
  std::string percent_json;
  json::ObjectWriter percents(percent_json);
  for (const auto& [name, profile] : formats.percent) {
    const auto data = locale_numbers::build_percent_parser(**parsed_locale, name);
    if (!data) return std::unexpected(data.error());
    write_percent_profile_json(percents.member(name), *data, profile.input.affix);
  }
  percents.close();

  // Hashed in an order of its own: schema version, locale, formats revision, number, percent.
  std::string content;
  json::ArrayWriter array(content);
  json::write_integer(array.element(), 1);
  json::write_string(array.element(), locale);
  json::write_string(array.element(), formats_revision);
  array.element() += number_json;
  array.element() += percent_json;
  array.close();

  std::string artifact;
  json::ObjectWriter object(artifact);
  json::write_string(object.member("formats_revision"), formats_revision);
  json::write_string(object.member("locale"), locale);
  object.member("number") += number_json;
  object.member("percent") += percent_json;
  json::write_string(object.member("revision"), i18n_common::sha256_hex(content));
  json::write_integer(object.member("schema_version"), 1);
  object.close();
  return artifact;
}

}  // namespace browser_artifact
