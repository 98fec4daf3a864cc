/*
 * Takes apart the colon-separated names by which permissions and manifests are referred to.
 */
#include "shell/permissions/permission_model.hpp"

namespace tessaloom {

std::optional<PermissionReference> split_reference(std::string_view reference) {
  const auto colon = reference.rfind(':');
  // Both halves must be non-empty, so "core:" and ":default" are refused.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == reference.size()) {
    return std::nullopt;
  }
  return PermissionReference{std::string(reference.substr(0, colon)),
                             std::string(reference.substr(colon + 1))};
}

std::string plugin_name_of(std::string_view manifest_key) {
  constexpr std::string_view core_prefix = "core:";
  // Removes one leading prefix; other keys, "core" included, stay unchanged.
  if (manifest_key.starts_with(core_prefix)) manifest_key.remove_prefix(core_prefix.size());
  return std::string(manifest_key);
}

}  // namespace tessaloom
