/*
 * Turns a JSON value into one of the request structs, or into a text saying why it does not fit.
 * decode_record picks the object or the array form, both forms walk the field table that Shape
 * holds for the type, and read_field checks and stores each value by the type of the member it
 * belongs to. A nested record goes back through decode_record, so it may take either form too. The
 * record is filled as a local and returned only after the checks have passed, so a caller gets a
 * complete record or a Failure, not a half-filled one.
 */
#include "commands/request_records.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

namespace tessaloom {
namespace {

// One field of a record: its name as the page writes it, and where its value goes. The kind
// of the member says how the value is read.
template <class R>
struct Field {
  // A view of a string literal from the tables below, so it stays valid for the whole run.
  std::string_view name;
  // The alternative held here selects the branch in read_field, and the optional one also lets the
  // object form leave the field out. A member of another type needs a new alternative here and its
  // own branch there.
  std::variant<std::string R::*, std::optional<std::string> R::*, Json R::*, GenerationMetadata R::*> target;
};

// The general template has no definition, so decoding a type without a table fails to compile.
template <class R>
struct Shape;

// The macro is variadic because the preprocessor splits the braced entries at their commas;
// __VA_ARGS__ puts them back together. The alias R lets an entry say &R::owner for any record, and
// #Record yields the type name that error texts show.
#define TESSALOOM_RECORD(Record, ...)                                                  \
  template <>                                                                          \
  struct Shape<Record> {                                                               \
    using R = Record;                                                                  \
    static constexpr std::string_view name = #Record;                                  \
    static constexpr auto fields = std::to_array<Field<Record>>({__VA_ARGS__});        \
  };

// The order of the entries is the order of the array form, so moving one changes which position
// fills which member. It also decides which of several missing fields is reported first.
TESSALOOM_RECORD(ReplicateCreateRequest, {"api_key", &R::api_key}, {"owner", &R::owner}, {"name", &R::name},
                 {"version", &R::version}, {"input", &R::input})
TESSALOOM_RECORD(ReplicateGetRequest, {"api_key", &R::api_key}, {"prediction_id", &R::prediction_id})
TESSALOOM_RECORD(ReplicateModelRequest, {"api_key", &R::api_key}, {"owner", &R::owner}, {"name", &R::name})
TESSALOOM_RECORD(ReplicateModelVersionRequest, {"api_key", &R::api_key}, {"owner", &R::owner},
                 {"name", &R::name}, {"version_id", &R::version_id})
TESSALOOM_RECORD(ReplicateSearchRequest, {"api_key", &R::api_key}, {"query", &R::query})
TESSALOOM_RECORD(ReplicateCollectionRequest, {"api_key", &R::api_key}, {"slug", &R::slug})
TESSALOOM_RECORD(BeginMediaUploadRequest, {"node_id", &R::node_id}, {"file_name", &R::file_name},
                 {"mime_type", &R::mime_type})
TESSALOOM_RECORD(AppendMediaUploadChunkRequest, {"file_key", &R::file_key}, {"bytes_base64", &R::bytes_base64})
TESSALOOM_RECORD(FinishMediaUploadRequest, {"file_key", &R::file_key})
TESSALOOM_RECORD(CopyMediaUploadRequest, {"node_id", &R::node_id}, {"source_path", &R::source_path},
                 {"file_name", &R::file_name})
TESSALOOM_RECORD(SaveOutputRequest, {"node_id", &R::node_id}, {"extension", &R::extension},
                 {"bytes_base64", &R::bytes_base64}, {"output_dir", &R::output_dir})
TESSALOOM_RECORD(DownloadAndSaveRequest, {"node_id", &R::node_id}, {"url", &R::url}, {"extension", &R::extension},
                 {"output_dir", &R::output_dir})
TESSALOOM_RECORD(GenerationMetadata, {"prompt", &R::prompt}, {"model_id", &R::model_id},
                 {"workflow_snapshot", &R::workflow_snapshot}, {"media_type", &R::media_type})
TESSALOOM_RECORD(SaveGenerationRequest, {"output_url", &R::output_url}, {"metadata", &R::metadata})

#undef TESSALOOM_RECORD

template <class R>
std::string shape_text() {
  return "struct " + std::string(Shape<R>::name);
}

template <class R>
std::string length_text() {
  // For ReplicateGetRequest this gives "struct ReplicateGetRequest with 2 elements"; a table with
  // one entry gets the singular word.
  constexpr std::size_t count = Shape<R>::fields.size();
  return shape_text<R>() + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
}

Failure invalid_type(const Json& value, std::string_view expected) {
  return Failure{"invalid type: " + describe_json_value(value) + ", expected " + std::string(expected)};
}

Failure invalid_length(std::size_t count, std::string_view expected) {
  return Failure{"invalid length " + std::to_string(count) + ", expected " + std::string(expected)};
}

// Reads one value into its field; the failure reason, or nothing.
template <class R>
std::optional<Failure> read_field(const Field<R>& field, const Json& value, R& record) {
  // The visitor is compiled once for each kind of member pointer, and "if constexpr" keeps only
  // the matching branch, so the assignments to other types never have to compile.
  return std::visit(
      [&](auto member) -> std::optional<Failure> {
        using Member = std::remove_reference_t<decltype(record.*member)>;
        if constexpr (std::is_same_v<Member, std::string>) {
          if (!value.is_string()) return invalid_type(value, "a string");
          record.*member = value.get_ref<const std::string&>();
        } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
          // An explicit null means the same as a key that was left out: no value.
          if (value.is_null()) {
            record.*member = std::nullopt;
          } else if (value.is_string()) {
            record.*member = value.get_ref<const std::string&>();
          } else {
            return invalid_type(value, "a string");
          }
        } else if constexpr (std::is_same_v<Member, Json>) {
          // Any kind of JSON is accepted here, null included; only a missing key is an error for
          // such a field.
          record.*member = value;
        } else {
          // The nested failure is passed on unchanged, so its text does not name the outer field.
          auto nested = decode_record<Member>(value);
          if (!nested.ok()) return nested.failure();
          record.*member = std::move(nested).value();
        }
        return std::nullopt;
      },
      field.target);
}

template <class R>
bool is_optional(const Field<R>& field) {
  return std::holds_alternative<std::optional<std::string> R::*>(field.target);
}

// Members in the object's own (ascending key) order; unknown keys are skipped. So the first
// wrong kind by key order is reported before any missing field.
template <class R>
Result<R> decode_object(const Json& object) {
  constexpr auto& fields = Shape<R>::fields;
  // One bit of supplied stands for one field, and shifting a 32-bit value by 32 or more would be
  // undefined.
  static_assert(fields.size() <= 32);
  R record{};
  std::uint32_t supplied = 0;
  for (auto member = object.cbegin(); member != object.cend(); ++member) {
    const std::string& key = member.key();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name != key) continue;
      if (auto failure = read_field(fields[i], member.value(), record)) return *failure;
      // The bit is set only after the value was read. For SaveOutputRequest, node_id, extension
      // and bytes_base64 give 1 + 2 + 4 = 7.
      supplied |= 1u << i;
      break;
    }
  }
  // With 7 from the example above, bit 3 (output_dir) is clear but optional, so the record passes;
  // with 6, node_id is reported as missing.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!(supplied & (1u << i)) && !is_optional(fields[i])) {
      return Failure{"missing field `" + std::string(fields[i].name) + "`"};
    }
  }
  return record;
}

// Every field is positional and required; a wrong element is reported before a long count.
template <class R>
Result<R> decode_array(const Json& array) {
  constexpr auto& fields = Shape<R>::fields;
  R record{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Two good elements for SaveOutputRequest stop here at i = 2 with "invalid length 2, expected
    // struct SaveOutputRequest with 4 elements". The test must come before array[i], which would
    // otherwise read past the end.
    if (array.size() == i) return invalid_length(i, length_text<R>());
    if (auto failure = read_field(fields[i], array[i], record)) return *failure;
  }
  if (array.size() > fields.size()) return invalid_length(array.size(), "fewer elements in array");
  return record;
}

}  // namespace

template <class Record>
Result<Record> decode_record(const Json& value) {
  if (value.is_object()) return decode_object<Record>(value);
  if (value.is_array()) return decode_array<Record>(value);
  return invalid_type(value, shape_text<Record>());
}

// The template body is in this source file, so each record that other source files decode needs
// its instantiation here to link.
template Result<ReplicateCreateRequest> decode_record(const Json&);
template Result<ReplicateGetRequest> decode_record(const Json&);
template Result<ReplicateModelRequest> decode_record(const Json&);
template Result<ReplicateModelVersionRequest> decode_record(const Json&);
template Result<ReplicateSearchRequest> decode_record(const Json&);
template Result<ReplicateCollectionRequest> decode_record(const Json&);
template Result<BeginMediaUploadRequest> decode_record(const Json&);
template Result<AppendMediaUploadChunkRequest> decode_record(const Json&);
template Result<FinishMediaUploadRequest> decode_record(const Json&);
template Result<CopyMediaUploadRequest> decode_record(const Json&);
template Result<SaveOutputRequest> decode_record(const Json&);
template Result<DownloadAndSaveRequest> decode_record(const Json&);
template Result<GenerationMetadata> decode_record(const Json&);
template Result<SaveGenerationRequest> decode_record(const Json&);

}  // namespace tessaloom
