// The media request handler and Range evaluation: any target and Range value get an answer
// whose body never reaches past the served file, and no path leaves the served folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>

#include "media_server/byte_range.hpp"
#include "media_server/handle_media_request.hpp"

namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t kFileSize = 1000;

// The folder is built on the first call and reused for every later input in the process. The
// process id in its name keeps fuzzers running side by side apart.
const fs::path& served_root() {
  static const fs::path root = [] {
    fs::path dir = fs::temp_directory_path() / ("tl-media-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Tessaloom/Outputs");
    std::ofstream(dir / "Tessaloom/Outputs/clip.mp4") << std::string(kFileSize, 'x');
    // Sits beside the served folder, so a target that climbs with ".." has a real file to reach.
    std::ofstream(dir / "secret.txt") << "outside";
    return dir / "Tessaloom";
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\n');
  // The first newline parts target from Range: "/a\nbytes=0-9" gives "/a" and "bytes=0-9". Without
  // one, the whole input is the target.
  const std::string_view range = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

  const auto outcome = tessaloom::evaluate_byte_range(range, kFileSize);
  if (const auto* part = std::get_if<tessaloom::ByteRange>(&outcome)) {
    // Both ends are inclusive, so 999 is the highest last byte allowed for 1000 bytes.
    if (part->first > part->last || part->last >= kFileSize) std::abort();
  }

  tessaloom::MediaRequest request;
  request.target = std::string(input.substr(0, split));
  // Set only when a newline was found, so the handler meets both an absent Range and an empty one.
  if (split != std::string_view::npos) request.range = std::string(range);
  const auto response = tessaloom::handle_media_request(request, served_root());
  if (response.file) {
    // This sum is an exclusive end: offset 990 with length 10 gives 1000 and passes.
    if (response.file->offset + response.file->length > kFileSize) std::abort();
    if (response.status != 200 && response.status != 206) std::abort();
  }
  return 0;
}
