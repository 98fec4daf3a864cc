/*
 * Turns reply records into JSON text. Most go through ObjectWriter, which appends to a single
 * string, so keys keep the order of the calls; ReplicateRawResponse is written as its body alone,
 * with no object around it.
 */
#include "commands/reply_records.hpp"

#include <utility>

namespace tessaloom {
namespace {

// Writes {"key":value,...} in the order given, compact.
class ObjectWriter {
 public:
  ObjectWriter() { out_.push_back('{'); }

  // Returns the writer so that calls chain. Keys are not checked for repeats: the same key given
  // twice is written twice.
  ObjectWriter& text(std::string_view key, std::string_view value) {
    open(key);
    append_json_quoted(out_, value);
    return *this;
  }
  // The key is written even when there is no value, so a reader finds "error":null rather than a
  // missing key.
  ObjectWriter& optional_text(std::string_view key, const std::optional<std::string>& value) {
    open(key);
    if (value) {
      append_json_quoted(out_, *value);
    } else {
      out_.append("null");
    }
    return *this;
  }
  ObjectWriter& json(std::string_view key, const Json& value) {
    open(key);
    append_json_value(out_, value);
    return *this;
  }
  // Closes the object and moves the text out, so it must be the last call on a writer.
  std::string finish() {
    out_.push_back('}');
    return std::move(out_);
  }

 private:
  void open(std::string_view key) {
    // A length of 1 is the opening brace alone, so the first member gets no comma and each later
    // one does.
    if (out_.size() > 1) out_.push_back(',');
    append_json_quoted(out_, key);
    out_.push_back(':');
  }

  std::string out_;
};

}  // namespace

std::string encode_reply(const SaveOutputResponse& reply) {
  return ObjectWriter().text("absolute_path", reply.absolute_path).text("file_name", reply.file_name).finish();
}

// A prediction read from the body {} encodes as {"id":"","status":"","output":null,"error":null}:
// all four keys are present whatever the service sent.
std::string encode_reply(const ReplicatePredictionResponse& reply) {
  return ObjectWriter()
      .text("id", reply.id)
      .text("status", reply.status)
      .json("output", reply.output)
      .optional_text("error", reply.error)
      .finish();
}

std::string encode_reply(const SaveGenerationResponse& reply) {
  return ObjectWriter()
      .text("generation_id", reply.generation_id)
      .text("file_path", reply.file_path)
      .text("file_name", reply.file_name)
      .finish();
}

std::string encode_reply(const MediaUploadResponse& reply) {
  return ObjectWriter().text("absolute_path", reply.absolute_path).finish();
}

std::string encode_reply(const BeginMediaUploadResponse& reply) {
  return ObjectWriter().text("file_key", reply.file_key).text("absolute_path", reply.absolute_path).finish();
}

std::string encode_reply(const ReplicateRawResponse& reply) { return write_json(reply.body); }

}  // namespace tessaloom
