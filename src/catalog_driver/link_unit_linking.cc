/*
 * Turns the precompiled link units of a request into catalog inputs that the later phases treat
 * like freshly parsed ones. Each unit is read from its JSON, checked as a whole (schema, compiler
 * version, revision) and then catalog by catalog, and its contents are handed over after the last
 * check has passed. The context built for placing a catalog's diagnostics is reused as its input,
 * so contexts and catalogs must stay in step by index.
 */
#include <fmt/format.h>

#include <memory>

#include "catalog_driver/driver_phases.h"
#include "catalog_lowering/pattern_lowering.h"
#include "catalog_source/catalog_source.h"
#include "compiled_artifact/compile_result.h"
#include "i18n_common/diagnostic_json.h"
#include "unicode/debug_escape.h"

namespace catalog_driver {
namespace {

using catalog_records::LinkUnit;
using catalog_records::LinkUnitInput;
using i18n_common::make_diagnostic;
using unicode::debug_quoted;

std::unexpected<I18nDiagnostic> failure(std::string_view code, std::string message) {
  return std::unexpected(make_diagnostic(code, std::move(message)));
}

// The catalog that diagnostics of a linked catalog's stored text are placed in: its own path,
// package and locale over its diagnostic layout, which has the authored lines and columns. With
// the unit's layer and precedence it becomes the catalog's input.
CatalogInput recheck_context(LinkCatalog& catalog) {
  // Moves the diagnostic layout out of the catalog, so whatever needs the catalog whole, such as
  // the revision check, has to run before this.
  CatalogInput context;
  context.path = catalog.path;
  context.package = catalog.package;
  // Stands in during the checks; linked_input replaces it with the layer given for the unit.
  context.layer = "compiled-link-unit";
  context.locale = catalog.locale;
  context.source = std::make_shared<const std::string>(std::move(catalog.diagnostic_layout));
  context.linked = true;
  context.parsed = catalog.parsed;  // where its diagnostics are placed until the input takes it
  context.missing_param_type = catalog.missing_param_type;
  return context;
}

Result<void> check_entry(const fluent::Pattern* value, const std::vector<fluent::Attribute>& attributes,
                         const CatalogInput& context, std::string_view message_id) {
  // A null value is a message that has attributes but no text of its own; its attributes are still
  // scanned.
  if (value != nullptr) {
    if (auto checked = catalog_lowering::check_compiled_text_bidi(*value, context, message_id); !checked) {
      return checked;
    }
  }
  for (const fluent::Attribute& attribute : attributes) {
    if (auto checked = catalog_lowering::check_compiled_text_bidi(attribute.value, context, message_id); !checked) {
      return checked;
    }
  }
  return {};
}

// Compares facts the unit holds twice, so that later phases can rely on either copy. A message
// filed under "greeting" whose own identifier reads "welcome" ends in I18N_LINK_UNIT_MESSAGE_ID.
// The text scan comes last, once keys and identifiers agree, since it names entries by key.
Result<void> check_link_catalog(const LinkCatalog& catalog, const CatalogInput& context) {
  const std::string path = debug_quoted(catalog.path);
  if (catalog.source_digest != catalog.parsed->digest) {
    return failure("I18N_LINK_UNIT_SOURCE_DIGEST", fmt::format("link catalog {} has inconsistent source digests", path));
  }
  for (const auto& [key, message] : catalog.parsed->messages) {
    if (key != message.id.name.text()) {
      return failure("I18N_LINK_UNIT_MESSAGE_ID", fmt::format("link catalog {} has inconsistent message metadata", path));
    }
  }
  for (const auto& [key, term] : catalog.parsed->terms) {
    if (key != term.id.name.text()) {
      return failure("I18N_LINK_UNIT_TERM_ID", fmt::format("link catalog {} has inconsistent term metadata", path));
    }
  }
  return recheck_link_catalog_bidi(catalog, context);
}

// A verified unit and the re-check context of each of its catalogs, which become its inputs.
struct VerifiedUnit {
  // `contexts[i]` belongs to `unit.catalogs[i]`; link_request_units pairs them by index, so
  // neither may be reordered or filtered alone.
  LinkUnit unit;
  std::vector<CatalogInput> contexts;
};

Result<VerifiedUnit> read_verified_unit(const LinkUnitInput& input) {
  auto unit = catalog_records::read_link_unit(input.artifact_json);
  if (!unit) {
    return std::unexpected(
        i18n_common::json_read_diagnostic("I18N_LINK_UNIT_JSON", "compiled link unit", unit.error()));
  }
  if (unit->schema_version != 1) {
    return failure("I18N_LINK_UNIT_SCHEMA", fmt::format("expected link-unit schema 1, got {}", unit->schema_version));
  }
  // Exact equality: a unit from an older or a newer compiler is refused alike and has to be
  // compiled again.
  if (unit->compiler_version != compiled_artifact::kCompilerVersion) {
    return failure("I18N_LINK_UNIT_COMPILER",
                   fmt::format("link unit uses compiler {}, expected {}", debug_quoted(unit->compiler_version),
                               debug_quoted(compiled_artifact::kCompilerVersion)));
  }
  // Recomputed from the packages and catalogs as read, while the catalogs still have their
  // layouts.
  if (catalog_records::compute_link_unit_revision(unit->packages, unit->catalogs) != unit->revision) {
    return failure("I18N_LINK_UNIT_REVISION", "link-unit semantic revision does not match its contents");
  }
  VerifiedUnit verified{std::move(*unit), {}};
  for (LinkCatalog& catalog : verified.unit.catalogs) {
    CatalogInput context = recheck_context(catalog);
    if (auto checked = check_link_catalog(catalog, context); !checked) return std::unexpected(std::move(checked.error()));
    verified.contexts.push_back(std::move(context));
  }
  return verified;
}

// The context takes the layer and precedence of the unit and the catalog's parse.
CatalogInput linked_input(CatalogInput&& context, LinkCatalog&& catalog, const LinkUnitInput& unit) {
  context.layer = unit.layer;
  context.precedence = unit.precedence;
  // The context has shared this same parse since recheck_context; the catalog's handle now
  // replaces it.
  context.parsed = std::move(catalog.parsed);
  return std::move(context);
}

}  // namespace

Result<void> recheck_link_catalog_bidi(const LinkCatalog& catalog, const CatalogInput& context) {
  for (const auto& [id, message] : catalog.parsed->messages) {
    const fluent::Pattern* value = message.value ? &*message.value : nullptr;
    if (auto checked = check_entry(value, message.attributes, context, id); !checked) return checked;
  }
  for (const auto& [id, term] : catalog.parsed->terms) {
    // The leading "-" keeps a term apart from a message of the same name: term "brand" is reported
    // as "-brand".
    if (auto checked = check_entry(&term.value, term.attributes, context, "-" + id); !checked) return checked;
  }
  return {};
}

Result<void> link_request_units(CompileRequest& request, std::vector<CatalogInput>& inputs) {
  // Emptying the request's list keeps the later phases from meeting the raw units again; their
  // JSON is freed when this function returns.
  const std::vector<LinkUnitInput> units = std::exchange(request.link_units, {});
  for (const LinkUnitInput& input : units) {
    auto verified = read_verified_unit(input);
    if (!verified) return std::unexpected(std::move(verified.error()));
    // Units ahead of a failing one have been added by then. That does no harm in compile_unsealed,
    // which drops the request and `inputs` together on failure.
    for (auto& package : verified->unit.packages) request.packages.push_back(std::move(package));
    for (std::size_t index = 0; index < verified->contexts.size(); ++index) {
      inputs.push_back(
          linked_input(std::move(verified->contexts[index]), std::move(verified->unit.catalogs[index]), input));
    }
  }
  return {};
}

}  // namespace catalog_driver
