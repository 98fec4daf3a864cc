#include "commands/media_upload_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>

#include "commands/file_ops.hpp"
#include "commands/folders.hpp"
#include "commands/path_text.hpp"
#include "common/base64.hpp"

namespace tessaloom {
namespace {

Failure prefixed(const char* prefix, const std::string& cause) { return Failure{prefix + cause}; }

// Upload files are opened without following a link (a link planted in Uploads must not
// redirect the write) and must be regular files; O_NONBLOCK keeps a planted FIFO from
// blocking the open.
Result<int> open_upload_file(const std::filesystem::path& path, int mode_flags) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | mode_flags,
                  0666);
  if (fd < 0) return Failure{os_error_text(errno)};
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Failure{kNotRegularFile};
  }
  return fd;
}

// A new key for an upload of file_name by node_id, with its path in uploads_dir.
struct NewUpload {
  std::string key;
  std::filesystem::path path;
};

Result<NewUpload> new_upload(std::string_view node_id, std::string_view file_name) {
  std::tm local_time = local_time_now();
  auto nanos = unix_nanos();
  if (!nanos) return nanos.failure();
  std::string key = upload_file_key(local_time, node_id, *nanos, file_name);
  auto path = resolve_file_key(key);
  if (!path) return path.failure();
  return NewUpload{std::move(key), std::move(*path)};
}

Result<std::filesystem::path> created_uploads_dir() {
  auto uploads = uploads_dir();
  if (!uploads) return uploads.failure();
  if (auto created = create_folder_chain(*uploads); !created) {
    return prefixed("Failed to create uploads directory: ", created.error());
  }
  return uploads;
}

// Keys whose last append failed: finish refuses them until an append succeeds again, so a
// file cut short by a full disk is never reported as a complete upload.
class FailedAppends {
 public:
  void mark(const std::string& key, bool failed) {
    std::lock_guard lock(mutex_);
    if (failed) {
      keys_.insert(key);
    } else {
      keys_.erase(key);
    }
  }
  bool contains(const std::string& key) {
    std::lock_guard lock(mutex_);
    return keys_.contains(key);
  }

 private:
  std::mutex mutex_;
  std::set<std::string> keys_;
};

FailedAppends& failed_appends() {
  static FailedAppends keys;
  return keys;
}

// Appends all of bytes or, failing, cuts the file back to its length before the append.
// `was_empty` tells the caller that a failure left the file with no bytes at all.
Status append_whole(int fd, std::string_view bytes, bool& was_empty) {
  struct stat before{};
  if (::fstat(fd, &before) != 0) return Failure{os_error_text(errno)};
  was_empty = before.st_size == 0;
  Status written = write_all(fd, bytes);
  if (!written && ::ftruncate(fd, before.st_size) != 0) {
    was_empty = false;
    return Failure{written.error() + "; the partial chunk could not be removed: " + os_error_text(errno)};
  }
  return written;
}

}  // namespace

Result<BeginMediaUploadResponse> media_upload_begin(const BeginMediaUploadRequest& req) {
  auto uploads = created_uploads_dir();
  if (!uploads) return uploads.failure();
  auto upload = new_upload(req.node_id, req.file_name);
  if (!upload) return upload.failure();

  auto fd = open_upload_file(upload->path, O_TRUNC);
  if (!fd) return prefixed("Failed to create upload file: ", fd.error());
  ::close(*fd);
  return BeginMediaUploadResponse{upload->key, path_text(upload->path)};
}

Status media_upload_append_chunk(const AppendMediaUploadChunkRequest& req) {
  auto path = resolve_file_key(req.file_key);
  if (!path) return path.failure();
  // Decoded whole before the file is touched: a bad chunk leaves the file as it was.
  auto bytes = base64_decode(req.bytes_base64);
  if (!bytes) return prefixed("Failed to decode base64: ", bytes.error());

  auto fd = open_upload_file(*path, O_APPEND);
  if (!fd) return prefixed("Failed to open upload file: ", fd.error());
  bool was_empty = false;
  Status written = append_whole(*fd, *bytes, was_empty);
  ::close(*fd);
  failed_appends().mark(req.file_key, !written);
  if (!written) {
    // An upload that never got a byte is no upload: an empty file would only litter Uploads
    // and look like a finished, empty medium. unlink removes a name, never a link's target.
    if (was_empty) ::unlink(path->c_str());
    return prefixed("Failed to write upload chunk: ", written.error());
  }
  return success();
}

Result<MediaUploadResponse> media_upload_finish(const FinishMediaUploadRequest& req) {
  auto path = resolve_file_key(req.file_key);
  if (!path) return path.failure();
  struct stat info{};
  if (::stat(path->c_str(), &info) != 0) return Failure{"Upload file not found"};
  if (failed_appends().contains(req.file_key)) {
    return Failure{"Upload incomplete: the last chunk could not be written"};
  }
  return MediaUploadResponse{path_text(*path)};
}

Result<MediaUploadResponse> media_upload_copy_from_path(const CopyMediaUploadRequest& req) {
  auto uploads = created_uploads_dir();
  if (!uploads) return uploads.failure();
  struct stat info{};
  if (has_nul(req.source_path) || ::stat(req.source_path.c_str(), &info) != 0) {
    return Failure{"Source file not found"};
  }
  auto upload = new_upload(req.node_id, req.file_name);
  if (!upload) return upload.failure();

  // Copied under a temporary name and renamed into place, so the key never names half a file.
  auto source = open_regular_for_reading(req.source_path);
  if (!source) return prefixed("Failed to copy file: ", source.error());
  auto target = PendingFile::create(*uploads);
  if (!target) {
    ::close(*source);
    return prefixed("Failed to copy file: ", target.error());
  }
  Status copied = copy_contents(*source, target->fd());
  ::close(*source);
  if (!copied) return prefixed("Failed to copy file: ", copied.error());
  if (auto placed = target->place_replacing(upload->key); !placed) {
    return prefixed("Failed to copy file: ", placed.error());
  }
  return MediaUploadResponse{path_text(upload->path)};
}

}  // namespace tessaloom
