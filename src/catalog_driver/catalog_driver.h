#pragma once
// The catalog compiler's driver: one compile of a request into a CompileResult, with the
// parsed-catalog cache kept between compiles, the linking of package link units and their
// assembly, and the compiler state (one lock over the cache) behind which all of it runs.
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog_records/compile_request.h"
#include "catalog_records/link_unit.h"
#include "catalog_records/parsed_catalog.h"
#include "compiled_artifact/compile_result.h"
#include "i18n_common/diagnostic.h"

namespace catalog_driver {

using catalog_records::CatalogSpec;
using catalog_records::CompileRequest;
using catalog_records::LinkCatalog;
using i18n_common::I18nDiagnostic;

template <class T>
using Result = std::expected<T, I18nDiagnostic>;

// Cache key text to the shared parse of the catalog filed under it; keys in byte order.
using CatalogCache = std::map<std::string, catalog_records::SharedParsedCatalog>;

// "v1", then package, layer, precedence (decimal), locale and path, each after one NUL byte.
std::string catalog_cache_key(const CatalogSpec& catalog);

// Stable sort by catalog_cache_key, byte-wise: the order of a link unit's catalogs.
void sort_by_cache_key(std::vector<CatalogSpec>& catalogs);

// Wall-clock milliseconds of each phase of one compile that got that far, in phase order.
using PhaseTimings = std::vector<std::pair<std::string_view, double>>;

// The whole compile, its phases strictly in order, the first diagnostic ending it. The cache is
// changed in place from the cache step on, and those changes stay whatever happens later. A
// broken internal invariant is a std::logic_error, never a diagnostic. `timings`, when given,
// receives the time each phase took (benchmarks report it).
Result<compiled_artifact::CompileResult> compile_catalogs(CatalogCache& cache, CompileRequest request,
                                                   PhaseTimings* timings = nullptr);

// compile_catalogs for a request whose compile only has to succeed (a link unit's): the same
// checks in the same order, but no manifest, bundle texts or source maps are kept and the
// revision is never digested.
Result<void> check_catalogs_compile(CatalogCache& cache, CompileRequest request);

// The artifact text of a compile and the result it was written from, its revision set.
struct SealedArtifact {
  std::string text;
  compiled_artifact::CompileResult result;
};

// compile_catalogs' result and write_compile_result_json of it, each byte written once: the
// revision is digested from the text as it was written rather than from a second writing.
Result<SealedArtifact> compile_sealed_artifact(CatalogCache& cache, CompileRequest request,
                                               PhaseTimings* timings = nullptr);

// The text of compile_sealed_artifact alone.
Result<std::string> compile_artifact_text(CatalogCache& cache, CompileRequest request,
                                          PhaseTimings* timings = nullptr);

// The link catalogs of `catalogs` (in the order given) from the parses a successful compile
// left in the cache, which they share. A catalog whose key is absent, or whose retained parse is of another text
// (two catalogs of one key: the cache keeps the later one), was not retained.
Result<std::vector<LinkCatalog>> collect_link_catalogs(const CatalogCache& cache, std::span<const CatalogSpec> catalogs);

// One compiler: its cache behind a blocking lock with a poisoned flag. The flag is set when a
// fault (a C++ exception) unwinds out of work done under the lock, and is never cleared; the
// lock is released on every path.
class CompilerState {
 public:
  // The artifact text of a compile, and the result it was written from: the request is read
  // before the lock is taken; the compile and the writing of its result run under the lock.
  Result<SealedArtifact> compile_sealed_artifact(std::string_view request_json);

  // The text of compile_sealed_artifact alone.
  Result<std::string> compile_artifact(std::string_view request_json);

  // The link-unit text of a request of authored catalogs only.
  Result<std::string> compile_link_unit(std::string_view request_json);

  // Empties the cache.
  Result<void> clear();

  // Runs `work` on the cache under the lock; poisoned, it fails without running it.
  template <class Work>
  auto with_cache(Work&& work) -> decltype(work(std::declval<CatalogCache&>())) {
    std::unique_lock guard(lock_);
    if (poisoned_) return std::unexpected(poisoned_diagnostic());
    PoisonOnUnwind poison{poisoned_};
    return work(cache_);
  }

  bool poisoned() const {
    std::lock_guard guard(lock_);
    return poisoned_;
  }

 private:
  struct PoisonOnUnwind {
    bool& flag;
    int exceptions_at_entry = std::uncaught_exceptions();
    ~PoisonOnUnwind() {
      if (std::uncaught_exceptions() > exceptions_at_entry) flag = true;
    }
  };
  static I18nDiagnostic poisoned_diagnostic();

  mutable std::mutex lock_;
  bool poisoned_ = false;
  CatalogCache cache_;
};

}  // namespace catalog_driver
