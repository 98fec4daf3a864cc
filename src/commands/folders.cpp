/*
 * Builds the names under which uploads, outputs and generated media are stored, and turns an
 * upload key back into a path. The names start with a stamp formatted from a std::tm the caller
 * passes in, so a file name and its day folder agree when both come from one local_time_now()
 * reading. Extensions come from a file name, an argument, a media type or a URL, with a default
 * where a lookup finds none. The functions keep no state between calls.
 */
#include "commands/folders.hpp"

#include <array>
#include <chrono>

#include "commands/path_text.hpp"
#include "common/platform/system.hpp"

namespace tessaloom {
namespace {

std::string format_time(const std::tm& local_time, const char* format) {
  // strftime returns 0 when the text does not fit, which gives an empty string here; the longest
  // format in use needs 20 of the 64 bytes, NUL included, for a four-digit year.
  std::array<char, 64> buffer{};
  std::size_t length = std::strftime(buffer.data(), buffer.size(), format, &local_time);
  return std::string(buffer.data(), length);
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_drive_prefix(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

// The extension of the caller's file name, or nullopt when it has none. Both separators count,
// trailing ones are ignored, and a leading drive ("C:") is no part of the name.
std::optional<std::string_view> upload_extension(std::string_view file_name) {
  while (!file_name.empty() && is_separator(file_name.back())) file_name.remove_suffix(1);
  std::size_t cut = file_name.find_last_of("/\\");
  std::string_view component =
      cut == std::string_view::npos ? file_name : file_name.substr(cut + 1);
  // Without a separator the drive is still glued to the name: "C:photo.png" becomes "photo.png",
  // and "C:" alone becomes empty and has no extension.
  if (cut == std::string_view::npos && is_drive_prefix(component)) component.remove_prefix(2);
  if (component.empty() || component == "." || component == "..") return std::nullopt;
  std::size_t dot = component.rfind('.');
  // A name that merely starts with a dot has no extension: ".profile" gives none, "a.tar.gz" gives
  // "gz", and "a." gives an empty one.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return component.substr(dot + 1);
}

// Replaces everything that could make a name more than one plain file-name component.
std::string one_component(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') c = '_';
  }
  return safe;
}

}  // namespace

// A failure from outputs_dir is handed on as it is; the day folder is only joined to the path
// here, not created.
Result<std::filesystem::path> generation_day_dir(const std::tm& local_time) {
  auto outputs = outputs_dir();
  if (!outputs) return outputs.failure();
  return *outputs / day_stamp(local_time);
}

std::tm local_time_now() {
  std::time_t seconds = std::chrono::system_clock::to_time_t(platform::now());
  std::tm local{};
  // localtime_r fills this local struct, where localtime would share one static buffer between
  // threads.
  localtime_r(&seconds, &local);
  return local;
}

std::string file_stamp(const std::tm& local_time) {
  return format_time(local_time, "%Y-%m-%d_%H-%M-%S");
}
std::string day_stamp(const std::tm& local_time) { return format_time(local_time, "%Y-%m-%d"); }
std::string generation_stamp(const std::tm& local_time) {
  return format_time(local_time, "%Y%m%d_%H%M%S");
}

Result<std::string> unix_nanos() {
  auto since_epoch = platform::now().time_since_epoch();
  // The sign is tested before the cast to unsigned, which would turn a negative count into a huge
  // positive one.
  if (since_epoch.count() < 0) {
    return Failure{"Failed to read system time: the clock is set before the Unix epoch"};
  }
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return std::to_string(static_cast<unsigned long long>(nanos));
}

std::string upload_file_key(const std::tm& local_time, std::string_view node_id,
                            std::string_view nanos, std::string_view file_name) {
  // "bin" is used only when no extension is found; "photo.jpg/" still gives "jpg", because
  // trailing separators are dropped first.
  std::string_view extension = upload_extension(file_name).value_or("bin");
  std::string key = file_stamp(local_time);
  key.append("_").append(node_id).append("_").append(nanos).append(".").append(extension);
  return key;
}

std::string output_file_name(const std::tm& local_time, std::string_view node_id,
                             std::string_view extension) {
  return file_stamp(local_time) + "_" + one_component(node_id) + "." + one_component(extension);
}

// Text has a fixed extension and its URL is not read. An unknown media type gets "bin" whatever
// the URL says.
std::string generation_file_name(const std::tm& local_time, std::string_view generation_id,
                                 std::string_view media_type, std::string_view output_url) {
  std::string extension;
  if (media_type == "text") {
    extension = "txt";
  } else if (media_type == "image") {
    extension = extension_from_url(output_url, "png");
  } else if (media_type == "video") {
    extension = extension_from_url(output_url, "mp4");
  } else if (media_type == "audio") {
    extension = extension_from_url(output_url, "mp3");
  } else {
    extension = "bin";
  }
  std::string name = generation_stamp(local_time);
  name.append("_").append(generation_id).append(".").append(extension);
  return name;
}

std::string extension_from_url(std::string_view url, std::string_view default_extension) {
  // The query goes first, so a dot inside it is not taken for the extension: "a/b.PNG?v=1.2" gives
  // "png".
  std::string_view base = url.substr(0, url.find('?'));
  std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos) return std::string(default_extension);
  std::string_view candidate = base.substr(dot + 1);
  // The length limit and the letter-or-digit test also turn away dots from earlier path parts:
  // "v1.2/clip" leaves "2/clip", six characters, so the default is used.
  if (candidate.empty() || candidate.size() > 5) return std::string(default_extension);
  std::string lowered;
  for (char c : candidate) {
    if (!is_ascii_alnum(c)) return std::string(default_extension);
    lowered.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return lowered;
}

Result<std::filesystem::path> resolve_file_key(std::string_view key) {
  // The explicit length 4 keeps the NUL in the set; a view made from the bare literal would end
  // before it.
  if (key.empty() || key == "." || key == ".." ||
      key.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) {
    return Failure{kInvalidFileKey};
  }
  auto uploads = uploads_dir();
  if (!uploads) return uploads.failure();
  return *uploads / std::string(key);
}

// Expands only a bare "~" or one followed by a separator; "~name/x" stays as it is. With the home
// folder "/home/u", "~/a" becomes "/home/u/a". If the home folder is unknown or not valid UTF-8,
// the input comes back unchanged.
std::string expand_tilde(std::string_view folder) {
  bool tilde = folder == "~" || folder.starts_with("~/") || folder.starts_with("~\\");
  if (!tilde) return std::string(folder);
  auto home = platform::home_dir();
  if (!home) return std::string(folder);
  std::string home_text = home->string();
  if (!is_valid_utf8(home_text)) return std::string(folder);
  return home_text + std::string(folder.substr(1));
}

}  // namespace tessaloom
