/*
 * Sends compile requests to a CompilerState and checks what it keeps between calls: a catalog
 * cache that lets a repeated compile reuse its catalogs, and a poisoned mark left when a callback
 * throws while using that cache. Requests are built with driver_test::Request and passed as JSON
 * text, and returned artifacts are parsed back so their statistics and revision can be compared.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "catalog_driver/catalog_driver.h"
#include "catalog_driver/driver_test_support.h"
#include "json/reader.h"
#include "compiled_artifact/artifact_json.h"

namespace {

using catalog_driver::CatalogCache;
using catalog_driver::CompilerState;
using catalog_driver::Result;
using driver_test::Request;

Request one_catalog() {
  Request request;
  request.catalogs = {{.path = "a.ftl", .source = "# nothing yet\n"}};
  return request;
}

compiled_artifact::CompileResult read_artifact(const std::string& text) {
  json::Reader reader(text);
  auto result = compiled_artifact::read_compile_result(reader);
  // ASSERT macros cannot be used in a function that returns a value, so a failed read is recorded
  // here and a default result lets the caller run on.
  EXPECT_TRUE(result) << result.error().text();
  return result ? std::move(*result) : compiled_artifact::CompileResult{};
}

// The exception has to pass through with_cache to the caller and still leave the state marked, so
// both effects are checked.
void poison(CompilerState& state) {
  EXPECT_THROW(state.with_cache([](CatalogCache&) -> Result<void> { throw std::logic_error("broken invariant"); }),
               std::logic_error);
  EXPECT_TRUE(state.poisoned());
}

TEST(CompilerState, ArtifactIsTheCanonicalResultText) {
  CompilerState state;
  auto text = state.compile_artifact(one_catalog().json());
  ASSERT_TRUE(text) << text.error().message;
  const compiled_artifact::CompileResult result = read_artifact(*text);
  EXPECT_EQ(compiled_artifact::write_compile_result_json(result), *text);
  EXPECT_EQ(result.stats.parsed_catalogs, 1u);
  // The prefix is exactly 36 characters and stops inside the second member name. It pins the
  // member order, which the round trip above would not notice if reader and writer changed
  // together.
  EXPECT_EQ(text->substr(0, 36), R"({"schema_version":1,"compiler_versio)");
}

TEST(CompilerState, RequestErrorsComeBeforeTheLock) {
  CompilerState state;
  // Poisoning first makes the order visible: a request error from this state must come from a
  // check made before the poison check.
  poison(state);
  auto text = state.compile_artifact("not json");
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().code, "I18N_REQUEST_JSON");
  EXPECT_TRUE(text.error().message.starts_with("invalid compile request: ")) << text.error().message;

  Request nested = one_catalog();
  nested.link_units.push_back({.artifact_json = "{}"});
  auto unit = state.compile_link_unit(nested.json());
  ASSERT_FALSE(unit);
  EXPECT_EQ(unit.error().code, "I18N_LINK_UNIT_NESTED");
  EXPECT_EQ(unit.error().message, "a package link unit must be compiled directly from authored catalogs");
}

TEST(CompilerState, PoisonedStateRefusesEverythingUnderTheLock) {
  CompilerState state;
  ASSERT_TRUE(state.compile_artifact(one_catalog().json()));
  poison(state);
  // Both compiles run before the loop body starts, and the braced list compiles only because they
  // return the same type.
  for (auto result : {state.compile_artifact(one_catalog().json()), state.compile_link_unit(one_catalog().json())}) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "I18N_COMPILER_POISONED");
    EXPECT_EQ(result.error().message, "i18n compiler state mutex is poisoned");
  }
  auto cleared = state.clear();
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error().code, "I18N_COMPILER_POISONED");
}

TEST(CompilerState, ClearMakesTheNextCompileParseAgain) {
  CompilerState state;
  ASSERT_TRUE(state.compile_artifact(one_catalog().json()));
  auto warm = state.compile_artifact(one_catalog().json());
  ASSERT_TRUE(warm);
  EXPECT_EQ(read_artifact(*warm).stats.reused_catalogs, 1u);
  ASSERT_TRUE(state.clear());
  auto cold = state.compile_artifact(one_catalog().json());
  ASSERT_TRUE(cold);
  EXPECT_EQ(read_artifact(*cold).stats.parsed_catalogs, 1u);
  // Whether the catalog was reused or parsed again must not show in the revision.
  EXPECT_EQ(read_artifact(*cold).revision, read_artifact(*warm).revision);
}

TEST(CompilerState, FailedCompileLeavesTheLockUsable) {
  CompilerState state;
  Request request = one_catalog();
  // This error is returned rather than thrown, so it must not poison the state as the callback in
  // poison does.
  request.schema_version = 3;
  ASSERT_FALSE(state.compile_artifact(request.json()));
  EXPECT_FALSE(state.poisoned());
  EXPECT_TRUE(state.compile_artifact(one_catalog().json()));
}

}  // namespace
