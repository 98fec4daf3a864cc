/*
 * Streams an HTTP body through a 1 MiB buffer into a PendingFile, which gets its final name once
 * the last flush succeeds. The head and chunk callbacks record a reason in shared locals before
 * returning false, and those locals are examined in order after http_stream returns. An early
 * return destroys the PendingFile and with it the temporary file.
 */
#include "commands/download_to_file.hpp"

#include <optional>

#include "commands/file_ops.hpp"
#include "common/http_client.hpp"
#include "common/http_status.hpp"

namespace tessaloom {
namespace {

// Writes go out in large pieces: the client hands the body over in small ones.
constexpr std::size_t kWriteBuffer = 1 << 20;

}  // namespace

Result<std::string> download_to_file(const std::string& url, const std::filesystem::path& folder,
                                     const std::string& file_name, const DownloadTexts& texts) {
  std::optional<PendingFile> file;
  std::optional<long> refused_status;
  std::optional<std::string> write_error;
  std::string buffer;

  auto flush = [&]() -> bool {
    if (auto written = file->write(buffer); !written) {
      write_error = written.error();
      return false;
    }
    buffer.clear();
    return true;
  };
  auto on_head = [&](const HttpHead& head) -> bool {
    if (head.status < 200 || head.status > 299) {
      refused_status = head.status;
      return false;
    }
    auto created = PendingFile::create(folder);
    if (!created) {
      write_error = created.error();
      return false;
    }
    file.emplace(std::move(*created));
    buffer.reserve(kWriteBuffer);
    return true;
  };
  auto on_chunk = [&](std::string_view chunk) -> bool {
    // Held bytes must reach the file before newer ones. With 1,000,000 held, a 100,000-byte chunk
    // would pass 1,048,576, so the held bytes are written first.
    if (buffer.size() + chunk.size() > kWriteBuffer && !flush()) return false;
    // The buffer is empty here: anything held plus a chunk this large exceeds the limit and was
    // flushed above.
    if (chunk.size() >= kWriteBuffer) {
      if (auto written = file->write(chunk); !written) {
        write_error = written.error();
        return false;
      }
      return true;
    }
    buffer.append(chunk);
    return true;
  };

  HttpRequest request;
  request.url = url;
  auto streamed = http_stream(request, on_head, on_chunk);
  if (!streamed) return Failure{texts.request_failed + streamed.error()};
  // The callbacks' own reasons are looked at before body_error, so a refused status or a full disk
  // is named as such.
  if (refused_status) {
    return Failure{"Download failed with status: " + http_status_text(*refused_status)};
  }
  if (write_error) return Failure{texts.write_failed + *write_error};
  if (streamed->body_error) return Failure{texts.body_failed + *streamed->body_error};
  // Without a file, flush would dereference an empty optional.
  if (!file) return Failure{texts.body_failed + std::string("no response body")};
  if (!flush()) return Failure{texts.write_failed + *write_error};

  auto placed = file->place_without_replacing(file_name);
  if (!placed) return Failure{texts.write_failed + placed.error()};
  return placed;
}

}  // namespace tessaloom
