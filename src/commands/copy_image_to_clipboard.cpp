#include "commands/copy_image_to_clipboard.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <exception>

#include "commands/file_ops.hpp"
#include "commands/image_decode.hpp"
#include "common/task_runtime.hpp"

namespace tessaloom {
namespace {

// Compressed data never needs more room than the decoded image may take.
constexpr std::uint64_t kMaxImageFileBytes = kMaxDecodedImageBytes;

Result<std::string> read_whole_file(const std::string& path) {
  auto fd = open_regular_for_reading(path);
  if (!fd) return fd.failure();
  struct stat info{};
  if (::fstat(*fd, &info) != 0) {
    int error = errno;
    ::close(*fd);
    return Failure{os_error_text(error)};
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxImageFileBytes) {
    ::close(*fd);
    return Failure{"the file is larger than 512 MiB"};
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = ::read(*fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error = errno;
      ::close(*fd);
      return Failure{os_error_text(error)};
    }
    if (got == 0) break;  // shrank while read: decode what is there
    filled += static_cast<std::size_t>(got);
  }
  ::close(*fd);
  bytes.resize(filled);
  return bytes;
}

Result<DecodedImage> read_and_decode_image(const std::string& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return Failure{"Failed to read image file: " + bytes.error()};
  auto image = decode_image(*bytes);
  if (!image) return Failure{"Failed to decode image: " + image.error()};
  return image;  // the file's bytes are released here
}

Status put_image_on_clipboard(DecodedImage decoded, Clipboard& clipboard) {
  RgbaImage rgba = to_rgba8(decoded);
  decoded = DecodedImage{};
  if (auto set = clipboard.set_image(rgba); !set) {
    return Failure{"Failed to copy image to clipboard: " + set.error()};
  }
  return success();
}

// Runs one job on the blocking pool and waits for it. A job that ends by an exception is
// reported as an abnormal end of that job, never of the process.
template <class T>
Result<T> run_job(std::function<Result<T>()> job) {
  static std::atomic<unsigned long> next_task{1};
  const unsigned long task = next_task++;
  return run_blocking([task, job = std::move(job)]() -> Result<T> {
    try {
      return job();
    } catch (const std::exception& error) {
      return Failure{"Task join error: task " + std::to_string(task) +
                     " panicked with message \"" + error.what() + "\""};
    } catch (...) {
      return Failure{"Task join error: task " + std::to_string(task) + " panicked"};
    }
  });
}

}  // namespace

Status copy_image_file_to(const std::string& file_path, Clipboard& clipboard) {
  struct stat info{};
  if (has_nul(file_path) || ::stat(file_path.c_str(), &info) != 0) {
    return Failure{"File not found: " + file_path};
  }
  auto decoded = run_job<DecodedImage>([&file_path] { return read_and_decode_image(file_path); });
  if (!decoded) return decoded.failure();
  return run_job<Unit>([&clipboard, image = std::move(*decoded)]() mutable {
    return put_image_on_clipboard(std::move(image), clipboard);
  });
}

}  // namespace tessaloom
