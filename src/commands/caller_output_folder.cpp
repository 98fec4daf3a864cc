#include "commands/caller_output_folder.hpp"

#include <array>
#include <optional>
#include <string>
#include <system_error>

#include "commands/folders.hpp"
#include "common/platform/system.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPlace =
    "the folder must be an absolute path inside the home or Documents folder, with no hidden folder in it";

constexpr std::array<std::string_view, 23> kSavedExtensions{
    "png", "jpg",  "jpeg", "gif", "webp", "bmp", "avif",  // images
    "mp4", "m4v",  "webm", "mov", "mkv",  "avi",          // video
    "mp3", "wav",  "ogg",  "oga", "flac", "aac", "m4a", "opus",  // audio
    "txt", "json",                                        // text
};

// The part of `path` below `base`, or nullopt when `path` is not `base` or inside it. Compared
// component by component, so "Documents-x" is not inside "Documents".
std::optional<fs::path> below(const fs::path& path, const fs::path& base) {
  auto p = path.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++p) {
    if (b->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *b) return std::nullopt;
  }
  fs::path rest;
  for (; p != path.end(); ++p) rest /= *p;
  return rest;
}

bool has_hidden_component(const fs::path& relative) {
  for (const auto& part : relative) {
    const auto text = part.native();
    if (!text.empty() && text[0] == '.') return true;  // ".", ".." and ".config" alike
  }
  return false;
}

std::optional<fs::path> canonical_folder(const std::optional<fs::path>& folder) {
  if (!folder) return std::nullopt;
  std::error_code error;
  auto canonical = fs::canonical(*folder, error);
  if (error) return std::nullopt;
  return canonical;
}

// True when `path` lies at or below one of the bases with nothing hidden on the way.
bool inside_a_base(const fs::path& path, const std::array<std::optional<fs::path>, 2>& bases) {
  for (const auto& base : bases) {
    if (!base) continue;
    if (auto rest = below(path, *base); rest && !has_hidden_component(*rest)) return true;
  }
  return false;
}

}  // namespace

Result<fs::path> caller_output_folder(std::string_view output_dir) {
  if (output_dir.find('\0') != std::string_view::npos) return Failure{std::string(kPlace)};
  const fs::path folder = expand_tilde(output_dir);
  if (!folder.is_absolute()) return Failure{std::string(kPlace)};
  // Judged twice: as written (no "..", nothing hidden) and where its links really lead.
  const std::array<std::optional<fs::path>, 2> written_bases{platform::home_dir(), user_documents_dir()};
  const std::array<std::optional<fs::path>, 2> real_bases{canonical_folder(written_bases[0]),
                                                          canonical_folder(written_bases[1])};
  std::error_code error;
  const fs::path real = fs::weakly_canonical(folder, error);
  if (error) return Failure{std::string(kPlace)};
  if (!inside_a_base(folder, written_bases) || !inside_a_base(real, real_bases)) {
    return Failure{std::string(kPlace)};
  }
  return folder;
}

Status check_output_folder(const OutputFolderRequest& req) {
  auto folder = caller_output_folder(req.output_dir);
  if (!folder) return folder.failure();
  return success();
}

bool is_saved_output_extension(std::string_view extension) {
  std::string lowered(extension);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (auto known : kSavedExtensions) {
    if (known == lowered) return true;
  }
  return false;
}

}  // namespace tessaloom
