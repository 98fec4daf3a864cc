/*
 * Turns the compiled-in JSON files into the manifests and access lists that calls are checked
 * with. load_builtin_permissions first sorts the files by folder, then builds the two groups of
 * manifests, and only then resolves the capabilities, because their references need finished
 * manifests. The first failure ends the load, so no partly filled result is returned.
 */
#include "shell/permissions/builtin_permissions.hpp"

#include <string>
#include <vector>

#include "shell/permissions/builtin_config_files.hpp"
#include "shell/permissions/capability.hpp"
#include "shell/permissions/manifest_expansion.hpp"

namespace tessaloom {
namespace {

constexpr std::string_view kManifestFolder = "permissions/";
constexpr std::string_view kAddedFolder = "permissions/added/";
constexpr std::string_view kCapabilityFolder = "capabilities/";
constexpr std::string_view kMainCapability = "capabilities/main.json";

// For "permissions/added/x.json" and the folder "permissions/" the rest is "added/x.json"; its
// slash makes the answer false, which keeps added manifests out of the shell's group.
bool directly_in(std::string_view name, std::string_view folder) {
  return name.starts_with(folder) && name.substr(folder.size()).find('/') == std::string_view::npos;
}

Result<Json> parse_file(const BuiltinConfigFile& file) {
  // With exceptions off, malformed text yields a discarded value, which becomes a failure naming
  // the file.
  Json parsed = Json::parse(file.text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return Failure{"config/" + std::string(file.name) + " is not valid JSON"};
  return parsed;
}

Result<AccessControlList> resolve_file(const BuiltinConfigFile& file, const ManifestMap& manifests) {
  auto data = parse_file(file);
  if (!data) return data.failure();
  auto capability = parse_capability(*data);
  if (!capability) return Failure{"config/" + std::string(file.name) + ": " + capability.error()};
  return resolve_capability(manifests, *capability);
}

}  // namespace

Result<BuiltinPermissions> load_builtin_permissions() {
  std::vector<Json> shell_descriptions;
  std::vector<Json> added_descriptions;
  std::vector<const BuiltinConfigFile*> capabilities;
  const BuiltinConfigFile* main_capability = nullptr;
  for (const auto& file : builtin_config_files()) {
    if (directly_in(file.name, kManifestFolder) || directly_in(file.name, kAddedFolder)) {
      auto data = parse_file(file);
      if (!data) return data.failure();
      (directly_in(file.name, kManifestFolder) ? shell_descriptions : added_descriptions)
          .push_back(std::move(*data));
    } else if (file.name == kMainCapability) {
      main_capability = &file;
    } else if (directly_in(file.name, kCapabilityFolder)) {
      capabilities.push_back(&file);
    }
  }
  if (main_capability == nullptr) return Failure{"config/capabilities/main.json is missing"};

  BuiltinPermissions out;
  auto manifests = build_manifest_map(shell_descriptions);
  if (!manifests) return manifests.failure();
  out.manifests = std::move(*manifests);
  auto added = build_manifest_map(added_descriptions);
  if (!added) return added.failure();
  out.added_manifests = std::move(*added);

  // Resolved over the shell's manifests alone, so a reference from the main capability to an added
  // manifest fails here.
  auto main_list = resolve_file(*main_capability, out.manifests);
  if (!main_list) return main_list.failure();
  out.access_control_list = std::move(*main_list);

  ManifestMap all = out.manifests;
  // The other capabilities may refer to both groups. A key present in both is refused, since
  // emplace would otherwise silently keep the shell's manifest.
  for (const auto& [key, manifest] : out.added_manifests) {
    if (!all.emplace(key, manifest).second)
      return Failure{"permission manifest \"" + key + "\" is defined twice"};
  }
  // A copy, so that access_control_list keeps the main capability's result while the others are
  // appended to granted in file order.
  out.granted = out.access_control_list;
  for (const auto* file : capabilities) {
    auto list = resolve_file(*file, all);
    if (!list) return list.failure();
    merge_access_lists(out.granted, *list);
  }
  return out;
}

}  // namespace tessaloom
