// The permission data's cost: building everything from config/ at start (once, on the
// configuration thread) next to merely parsing its JSON text, and the check of one plug-in
// call with its file-scope match next to a bare map lookup and a bare realpath.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "shell/permission_check.hpp"
#include "shell/permissions/builtin_config_files.hpp"
#include "shell/permissions/builtin_permissions.hpp"
#include "shell/permissions/path_scope.hpp"
#include "support/rate_reporter.hpp"

namespace {

using namespace tessaloom;
namespace fs = std::filesystem;

// One item is a pass over all the configuration files, not one file, so the rate compares directly
// with LoadBuiltinPermissions, where an item is one complete load.
void Reference_ParseConfigText(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& file : builtin_config_files()) {
      Json value = Json::parse(file.text);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void LoadBuiltinPermissions(benchmark::State& state) {
  for (auto _ : state) {
    auto loaded = load_builtin_permissions();
    benchmark::DoNotOptimize(loaded);
  }
  state.SetItemsProcessed(state.iterations());
}

// Loaded on the first call and kept for the process. The benchmarks call it before their timing
// loops, so the load is not part of their figures, and references into the list stay valid.
const AccessControlList& granted() {
  static const AccessControlList list = load_builtin_permissions().value().granted;
  return list;
}

void Reference_MapLookup(benchmark::State& state) {
  const auto& list = granted();
  for (auto _ : state) {
    auto it = list.allowed_commands.find("plugin:fs|read_file");
    benchmark::DoNotOptimize(it);
  }
  state.SetItemsProcessed(state.iterations());
}

// The authority and the key are made before the loop, so only the check is timed. The authority is
// static because the library may run this function several times while it settles on an iteration
// count.
void CheckPluginCall(benchmark::State& state) {
  static const auto authority = shell::build_command_authority().value();
  const auto key = *shell::parse_plugin_key("plugin:fs|read_file");
  for (auto _ : state) {
    auto scopes = shell::check_plugin_command(*authority, {key, "main", "tessaloom://localhost"});
    benchmark::DoNotOptimize(scopes);
  }
  state.SetItemsProcessed(state.iterations());
}

// A file four folders below a Documents folder in a temporary home.
struct Fixture {
  // The process id in the folder name keeps simultaneous runs apart. The destructor removes the
  // parent of Documents, which is this process's own folder, and not the shared temporary
  // directory.
  fs::path documents, file;
  Fixture() {
    documents = fs::temp_directory_path() / ("tessaloom-bench-" + std::to_string(::getpid())) / "Documents";
    file = documents / "Tessaloom/Outputs/2026-12-17/image.png";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  ~Fixture() { fs::remove_all(documents.parent_path()); }
};
// Created by the first path benchmark that runs and removed at normal exit; a run filtered to
// other benchmarks makes no files.
const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void Reference_Realpath(benchmark::State& state) {
  const auto& f = fixture();
  // Passing a buffer spares realpath an allocation on each call, so the reference is close to the
  // bare cost of resolving the path.
  char resolved[PATH_MAX];
  for (auto _ : state) {
    benchmark::DoNotOptimize(::realpath(f.file.c_str(), resolved));
  }
  state.SetItemsProcessed(state.iterations());
}

void ScopeCheckOfAPath(benchmark::State& state) {
  const auto& f = fixture();
  const Scope& scope = granted().global_scopes.at("fs");
  // Points DOCUMENT at the temporary folder instead of the user's real one. Any other variable is
  // reported as unknown.
  const PathVariableResolver variables = [&](std::string_view name) -> std::optional<fs::path> {
    if (name == "DOCUMENT") return f.documents;
    return std::nullopt;
  };
  for (auto _ : state) {
    // The path is resolved again in each iteration, as in the realpath reference, so the ratio
    // shows what scope matching adds. The result is dereferenced only after ok() has confirmed it.
    auto canonical = canonical_existing_path(f.file);
    bool allowed = canonical.ok() && path_scope_allows(scope, *canonical, variables);
    benchmark::DoNotOptimize(allowed);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Reference_ParseConfigText);
BENCHMARK(LoadBuiltinPermissions);
BENCHMARK(Reference_MapLookup);
BENCHMARK(CheckPluginCall);
BENCHMARK(Reference_Realpath);
BENCHMARK(ScopeCheckOfAPath);

}  // namespace

int main(int argc, char** argv) {
  const auto rates = tessaloom::bench::run_benchmarks_keeping_rates(&argc, argv);
  const std::pair<const char*, const char*> pairs[] = {
      {"LoadBuiltinPermissions", "Reference_ParseConfigText"},
      {"CheckPluginCall", "Reference_MapLookup"},
      {"ScopeCheckOfAPath", "Reference_Realpath"},
  };
  std::printf("\n");
  // The names must equal those of the registered functions, since they are the keys of the rates.
  // A pair is skipped when a filter left out either side, and a rate of zero would be divided by.
  for (const auto& [name, reference] : pairs) {
    const auto a = rates.find(name), b = rates.find(reference);
    if (a == rates.end() || b == rates.end() || a->second <= 0) continue;
    // Time is the inverse of rate, so the reference's rate goes on top. At 50,000 checks a second
    // against 200,000 lookups, this prints 20.0 us each and 4.00 x the time.
    std::printf("%-24s %12.0f /s  (%.1f us each)  %.2f x the time of %s\n", name, a->second, 1e6 / a->second,
                b->second / a->second, reference);
  }
  return 0;
}
