#pragma once
// Request records describe their own fields beside their members, once:
//
//   struct FinishMediaUploadRequest {
//     std::string file_key;
//     static constexpr std::string_view record_name = "FinishMediaUploadRequest";
//     static constexpr auto fields() { return record_fields(field<&FinishMediaUploadRequest::file_key>("file_key")); }
//   };
//
// decode_record<R>(value) reads any such record from its object or array form. A member is a
// text, an optional text (absent or null is none), any JSON value, or another record.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/json.hpp"
#include "common/result.hpp"

namespace tessaloom {

template <class R>
struct RecordField {
  std::string_view name;  // as the page writes it
  bool optional;          // may be absent
  // Reads the value into the record's member; the failure reason, or nothing.
  std::optional<Failure> (*read)(const Json& value, R& record);
};

// decode_record<R>(value): the record, or the one-line failure reason
// ("missing field `node_id`", "invalid type: integer `5`, expected a string", ...).
template <class R>
Result<R> decode_record(const Json& value);

namespace record_detail {

template <class M>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Record = R;
  using Type = T;
};

Failure invalid_type(const Json& value, std::string_view expected);
Failure invalid_length(std::size_t count, std::string_view expected);

template <class T>
std::optional<Failure> read_value(const Json& value, T& target) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) return invalid_type(value, "a string");
    target = value.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    if (value.is_null()) {
      target = std::nullopt;
    } else if (value.is_string()) {
      target = value.get_ref<const std::string&>();
    } else {
      return invalid_type(value, "a string");
    }
  } else if constexpr (std::is_same_v<T, Json>) {
    target = value;
  } else {
    auto nested = decode_record<T>(value);
    if (!nested.ok()) return nested.failure();
    target = std::move(nested).value();
  }
  return std::nullopt;
}

template <auto Member>
std::optional<Failure> read_member(const Json& value, typename MemberOf<decltype(Member)>::Record& record) {
  return read_value(value, record.*Member);
}

template <class R>
std::string shape_text() {
  return "struct " + std::string(R::record_name);
}

// Members in the object's own (ascending key) order; unknown keys are skipped. So the first
// wrong kind by key order is reported before any missing field.
template <class R>
Result<R> decode_object(const Json& object) {
  constexpr auto fields = R::fields();
  static_assert(fields.size() <= 32);
  R record{};
  std::uint32_t supplied = 0;
  for (auto member = object.cbegin(); member != object.cend(); ++member) {
    const std::string& key = member.key();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name != key) continue;
      if (auto failure = fields[i].read(member.value(), record)) return *failure;
      supplied |= 1u << i;
      break;
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!(supplied & (1u << i)) && !fields[i].optional) {
      return Failure{"missing field `" + std::string(fields[i].name) + "`"};
    }
  }
  return record;
}

// The elements an array form must hold: every field, unless the record lets fields that were
// added later be left off at the end (older callers send the shorter form).
template <class R>
constexpr std::size_t required_elements() {
  if constexpr (requires { R::required_array_elements; }) {
    return R::required_array_elements;
  } else {
    return R::fields().size();
  }
}

// Every field is positional and required; a wrong element is reported before a long count.
template <class R>
Result<R> decode_array(const Json& array) {
  constexpr auto fields = R::fields();
  R record{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (array.size() == i && i >= required_elements<R>()) break;
    if (array.size() == i) {
      return invalid_length(i, shape_text<R>() + " with " + std::to_string(fields.size()) +
                                   (fields.size() == 1 ? " element" : " elements"));
    }
    if (auto failure = fields[i].read(array[i], record)) return *failure;
  }
  if (array.size() > fields.size()) return invalid_length(array.size(), "fewer elements in array");
  return record;
}

}  // namespace record_detail

// One field of a record: its name on the wire and the member it fills.
template <auto Member>
constexpr auto field(std::string_view name) {
  using Of = record_detail::MemberOf<decltype(Member)>;
  return RecordField<typename Of::Record>{name, std::is_same_v<typename Of::Type, std::optional<std::string>>,
                                          &record_detail::read_member<Member>};
}

template <class R, class... More>
constexpr auto record_fields(RecordField<R> first, More... more) {
  return std::array<RecordField<R>, 1 + sizeof...(More)>{first, more...};
}

template <class R>
Result<R> decode_record(const Json& value) {
  if (value.is_object()) return record_detail::decode_object<R>(value);
  if (value.is_array()) return record_detail::decode_array<R>(value);
  return record_detail::invalid_type(value, record_detail::shape_text<R>());
}

}  // namespace tessaloom
