/*
 * Pins how request records are decoded from JSON and how reply records are written back as text.
 * Request texts go through the strict parser and then `decode_record`, and the tests compare
 * either the decoded fields or the exact failure text. Requests come in two forms, an object
 * matched by key and an array matched by position, and the rules for optional fields differ
 * between them. Reply tests compare whole encoded strings, so key order, escapes and nulls all
 * count. The tests share no state and can run in any order.
 */
#include "commands/reply_records.hpp"
#include "commands/request_records.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace tessaloom;

namespace {

// Text that does not parse marks the test as failed and yields null, so a typo in a test's JSON
// shows up here as well as in the decode that follows.
Json parse(std::string_view text) {
  auto parsed = parse_json_strict(text, kJsonMaxDepth);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? parsed.value() : Json();
}

// After a failed decode the test is already marked as failed, and a default-built record is
// returned so that the remaining expectations can still run.
template <class R>
R decode_ok(std::string_view text) {
  auto decoded = decode_record<R>(parse(text));
  EXPECT_TRUE(decoded.ok()) << text << ": " << (decoded.ok() ? "" : decoded.error());
  return decoded.ok() ? std::move(decoded).value() : R{};
}

// The failure reason, or "ok".
template <class R>
std::string reason(std::string_view text) {
  auto decoded = decode_record<R>(parse(text));
  return decoded.ok() ? "ok" : decoded.error();
}

}  // namespace

TEST(DecodeRecord, FailureTextsAndTheOrderInWhichTheyAreReported) {
  struct Case {
    // A plain function pointer lets one table mix record types: `reason<SaveOutputRequest>` and
    // `reason<CopyMediaUploadRequest>` have the same signature.
    std::string (*decode)(std::string_view);
    const char* json;
    const char* reason;
  };
  // The order shows when a request has two faults. With `node_id` 5 and `extension` 7 the text
  // names 7, because `extension` sorts before `node_id`, although `node_id` is declared first.
  // With only `node_id` null, the wrong kind is reported and not the missing `extension`. The
  // number cases fix the spelling too: `1e16` is shown as `1e+16`, and `-0` counts as the floating
  // point `-0.0`.
  const Case cases[] = {
      // Object form: missing fields in declaration order, wrong kinds before missing fields,
      // and among wrong kinds the key that sorts first.
      {reason<SaveOutputRequest>, "{}", "missing field `node_id`"},
      {reason<SaveOutputRequest>, R"({"node_id":"n","extension":"e"})", "missing field `bytes_base64`"},
      {reason<SaveOutputRequest>, R"({"node_id":5,"extension":7,"bytes_base64":"x"})",
       "invalid type: integer `7`, expected a string"},
      {reason<SaveOutputRequest>, R"({"output_dir":true})", "invalid type: boolean `true`, expected a string"},
      {reason<SaveOutputRequest>, R"({"node_id":"n","extension":"e","bytes_base64":"b","output_dir":3})",
       "invalid type: integer `3`, expected a string"},
      {reason<SaveOutputRequest>, R"({"node_id":null})", "invalid type: null, expected a string"},
      {reason<FinishMediaUploadRequest>, R"({"file_key":-7})", "invalid type: integer `-7`, expected a string"},
      {reason<FinishMediaUploadRequest>, R"({"file_key":2.0})", "invalid type: floating point `2.0`, expected a string"},
      {reason<FinishMediaUploadRequest>, R"({"file_key":1e16})", "invalid type: floating point `1e+16`, expected a string"},
      {reason<FinishMediaUploadRequest>, R"({"file_key":0.0001})",
       "invalid type: floating point `0.0001`, expected a string"},
      {reason<FinishMediaUploadRequest>, R"({"file_key":-0})", "invalid type: floating point `-0.0`, expected a string"},
      {reason<FinishMediaUploadRequest>, R"({"file_key":{"a":1}})", "invalid type: map, expected a string"},
      {reason<FinishMediaUploadRequest>, R"({"file_key":["a"]})", "invalid type: sequence, expected a string"},
      {reason<FinishMediaUploadRequest>, R"({"File_key":"a","file_key ":"b"})", "missing field `file_key`"},
      {reason<ReplicateCreateRequest>, R"({"api_key":"k","owner":"o","name":"n","version":"v"})",
       "missing field `input`"},
      // The request value itself.
      {reason<FinishMediaUploadRequest>, R"("abc")",
       "invalid type: string \"abc\", expected struct FinishMediaUploadRequest"},
      {reason<FinishMediaUploadRequest>, "null", "invalid type: null, expected struct FinishMediaUploadRequest"},
      {reason<FinishMediaUploadRequest>, "1.5",
       "invalid type: floating point `1.5`, expected struct FinishMediaUploadRequest"},
      {reason<FinishMediaUploadRequest>, "false",
       "invalid type: boolean `false`, expected struct FinishMediaUploadRequest"},
      // Array form: short, long, and a wrong element before a long count.
      {reason<SaveOutputRequest>, R"(["n","e","b64"])",
       "invalid length 3, expected struct SaveOutputRequest with 4 elements"},
      {reason<FinishMediaUploadRequest>, "[]", "invalid length 0, expected struct FinishMediaUploadRequest with 1 element"},
      {reason<FinishMediaUploadRequest>, R"(["a","b"])", "invalid length 2, expected fewer elements in array"},
      {reason<FinishMediaUploadRequest>, R"([1,"b"])", "invalid type: integer `1`, expected a string"},
      {reason<CopyMediaUploadRequest>, R"(["n"])", "invalid length 1, expected struct CopyMediaUploadRequest with 3 elements"},
      {reason<ReplicateCreateRequest>, R"(["k","o","n","v"])",
       "invalid length 4, expected struct ReplicateCreateRequest with 5 elements"},
      // The nested record keeps its own texts, with no mention of `metadata`.
      {reason<SaveGenerationRequest>, R"({"output_url":1,"metadata":2})",
       "invalid type: integer `2`, expected struct GenerationMetadata"},
      {reason<SaveGenerationRequest>,
       R"({"output_url":"u","metadata":{"model_id":"m","workflow_snapshot":"w","media_type":"t"}})",
       "missing field `prompt`"},
      {reason<SaveGenerationRequest>, R"(["u",["p","m","w"]])",
       "invalid length 3, expected struct GenerationMetadata with 4 elements"},
      {reason<SaveGenerationRequest>, R"({"metadata":{"prompt":"p","model_id":"m","workflow_snapshot":"w","media_type":"t"}})",
       "missing field `output_url`"},
      {reason<SaveGenerationRequest>, R"({"output_url":"u"})", "missing field `metadata`"},
  };
  // The JSON text is streamed as the message because many rows share a record type and differ only
  // in their input.
  for (const auto& c : cases) EXPECT_EQ(c.decode(c.json), c.reason) << c.json;
}

TEST(DecodeRecord, ObjectFormMatchesKeysExactlyAndKeepsTheLaterDuplicate) {
  // `Query` and `QUERY` hold values that would be wrong kinds for `query`. They cause no failure
  // because keys differing in case are unknown, and the values of unknown keys are not checked.
  auto search = decode_ok<ReplicateSearchRequest>(
      R"({"api_key":"k","query":"q","Query":1,"QUERY":[1,2],"zzz":null})");
  EXPECT_EQ(search.api_key, "k");
  EXPECT_EQ(search.query, "q");

  // When a key is repeated the last value wins and the repetition is no error.
  EXPECT_EQ(decode_ok<FinishMediaUploadRequest>(R"({"file_key":"a","file_key":"b"})").file_key, "b");
  // A key written with escapes matches once they are resolved.
  EXPECT_EQ(decode_ok<FinishMediaUploadRequest>(R"({"file\u005fkey":"c"})").file_key, "c");
}

TEST(DecodeRecord, OutputDirIsOptionalOnlyInTheObjectForm) {
  // In the object form an absent key and an explicit null both give nullopt.
  EXPECT_EQ(decode_ok<SaveOutputRequest>(R"({"node_id":"n","extension":"e","bytes_base64":"b"})").output_dir,
            std::nullopt);
  EXPECT_EQ(decode_ok<SaveOutputRequest>(R"({"node_id":"n","extension":"e","bytes_base64":"b","output_dir":null})")
                .output_dir,
            std::nullopt);
  // An empty string is a value, not an absence, so code that uses `output_dir` must tell "" from
  // nullopt.
  EXPECT_EQ(decode_ok<DownloadAndSaveRequest>(R"({"node_id":"n","url":"u","extension":"e","output_dir":""})")
                .output_dir,
            std::optional<std::string>(""));

  // The array form needs a null to hold the fourth place. The same array without it,
  // `["n","e","b64"]`, fails in the table above with "invalid length 3".
  auto positional = decode_ok<SaveOutputRequest>(R"(["n","e","b64",null])");
  EXPECT_EQ(positional.node_id, "n");
  EXPECT_EQ(positional.bytes_base64, "b64");
  EXPECT_EQ(positional.output_dir, std::nullopt);
  EXPECT_EQ(decode_ok<DownloadAndSaveRequest>(R"(["n","u","e","/out"])").output_dir,
            std::optional<std::string>("/out"));
}

TEST(DecodeRecord, InputIsAnyValueCopiedWhole) {
  // A null `input` counts as given, whereas leaving the key out fails with "missing field
  // `input`".
  auto with_null = decode_ok<ReplicateCreateRequest>(R"({"api_key":"k","owner":"o","name":"n","version":"v","input":null})");
  EXPECT_TRUE(with_null.input.is_null());

  auto with_object = decode_ok<ReplicateCreateRequest>(
      R"(["k","o","n","latest",{"z":[1,-2,2.5],"a":{"y":true,"b":"s"}}])");
  EXPECT_EQ(with_object.version, "latest");
  // Objects inside `input` are written with their keys sorted at every level, so `z` before `a` in
  // the request comes out as `a` before `z`. Array order is kept.
  EXPECT_EQ(write_json(with_object.input), R"({"a":{"b":"s","y":true},"z":[1,-2,2.5]})");
  // The kind of each number survives the copy: 1 stays an unsigned integer and -2 a signed one,
  // and neither turns into floating point.
  EXPECT_TRUE(with_object.input["z"][0].is_number_unsigned());
  EXPECT_TRUE(with_object.input["z"][1].is_number_integer());
}

TEST(DecodeRecord, NestedMetadataInEitherForm) {
  // The forms may be combined freely. Here both levels are arrays, and below an object holds its
  // metadata as an array.
  auto from_arrays = decode_ok<SaveGenerationRequest>(R"(["u",["p","m","w","t"]])");
  EXPECT_EQ(from_arrays.output_url, "u");
  EXPECT_EQ(from_arrays.metadata.prompt, "p");
  EXPECT_EQ(from_arrays.metadata.media_type, "t");

  // `metadata` comes before `output_url` here, which does no harm since the object form goes by
  // key. The snapshot is a string that happens to contain JSON: its escapes are resolved once and
  // the text inside is not parsed.
  auto mixed = decode_ok<SaveGenerationRequest>(
      R"({"metadata":["","模型","{\"nodes\":[]}","image"],"output_url":"https://x/y.png?a=1"})");
  EXPECT_EQ(mixed.metadata.prompt, "");
  EXPECT_EQ(mixed.metadata.model_id, "模型");
  EXPECT_EQ(mixed.metadata.workflow_snapshot, R"({"nodes":[]})");
}

TEST(DecodeRecord, GenerationFolderMayBeLeftOffInEitherForm) {
  // Unlike SaveOutputRequest, this record accepts an array that stops before `output_dir`. Two
  // elements and three are both valid, and a null third element means the same as leaving it off.
  EXPECT_EQ(decode_ok<SaveGenerationRequest>(R"(["u",["p","m","w","t"]])").output_dir, std::nullopt);
  EXPECT_EQ(decode_ok<SaveGenerationRequest>(R"(["u",["p","m","w","t"],"/out"])").output_dir, "/out");
  EXPECT_EQ(decode_ok<SaveGenerationRequest>(R"(["u",["p","m","w","t"],null])").output_dir, std::nullopt);
  EXPECT_EQ(decode_ok<SaveGenerationRequest>(R"({"output_url":"u","metadata":["p","m","w","t"],"output_dir":"~/x"})")
                .output_dir,
            "~/x");
  // The bounds on either side of the accepted lengths: four elements are too many and one is too
  // few.
  EXPECT_FALSE(decode_record<SaveGenerationRequest>(parse_json_strict(R"(["u",["p","m","w","t"],"/o",1])").value()).ok());
  EXPECT_FALSE(decode_record<SaveGenerationRequest>(parse_json_strict(R"(["u"])").value()).ok());
}

TEST(DecodeRecord, TextsAreCopiedByteForByte) {
  // Each text is encoded with `write_json`, parsed and decoded again, so a step that trimmed,
  // normalized or re-encoded it would show as a difference.
  for (std::string text : {"", " padded ", "Ünïcødé", "日本語のテキスト", "emoji 😀👍🏽", "tab\tand\nnewline"}) {
    EXPECT_EQ(decode_ok<FinishMediaUploadRequest>(write_json(Json{{"file_key", text}})).file_key, text);
  }
}

TEST(EncodeReply, KeysInDeclaredOrderWithReplyEscapes) {
  EXPECT_EQ(encode_reply(SaveOutputResponse{"D:\\out\\a.png", "a.png"}),
            R"({"absolute_path":"D:\\out\\a.png","file_name":"a.png"})");
  EXPECT_EQ(encode_reply(SaveGenerationResponse{"0b7c1e9a-3f7e-4c55-8a0e-1d2c3b4a5f60", "/d/x \"y\"\n.png", "ñ/é.png"}),
            "{\"generation_id\":\"0b7c1e9a-3f7e-4c55-8a0e-1d2c3b4a5f60\","
            "\"file_path\":\"/d/x \\\"y\\\"\\n.png\",\"file_name\":\"ñ/é.png\"}");
  EXPECT_EQ(encode_reply(MediaUploadResponse{"/u/\x01\b\f\t\r"}), R"({"absolute_path":"/u/\u0001\b\f\t\r"})");
  EXPECT_EQ(encode_reply(BeginMediaUploadResponse{"k.png", "/u/k.png"}),
            R"({"file_key":"k.png","absolute_path":"/u/k.png"})");
}

TEST(EncodeReply, PredictionWritesNullsForWhatTheServiceDidNotGive) {
  // Empty fields keep their keys: an unset `error` and a null `output` are both written as null,
  // so the reply has the same four keys whatever happened.
  EXPECT_EQ(encode_reply(ReplicatePredictionResponse{"", "", nullptr, std::nullopt}),
            R"({"id":"","status":"","output":null,"error":null})");
  // Two orders meet in this text. The record's own fields follow their declaration, with `id`
  // first, while the members inside `output` are sorted by key.
  EXPECT_EQ(encode_reply(ReplicatePredictionResponse{"p1", "failed", parse(R"({"b":[1,2.5],"a":"x"})"), "OOM"}),
            R"({"id":"p1","status":"failed","output":{"a":"x","b":[1,2.5]},"error":"OOM"})");
}

TEST(EncodeReply, RawResponseIsTheBodyInKeyOrder) {
  // The body is written bare, with no surrounding key such as `output`.
  EXPECT_EQ(encode_reply(ReplicateRawResponse{parse(R"({"b":1,"a":{"d":null,"c":[]}})")}),
            R"({"a":{"c":[],"d":null},"b":1})");
  // These are the largest unsigned and the smallest signed 64-bit integers. Passing them through a
  // double would change digits, since 18446744073709551615 would round to 18446744073709551616.
  EXPECT_EQ(encode_reply(ReplicateRawResponse{parse("[18446744073709551615,-9223372036854775808,0.1]")}),
            "[18446744073709551615,-9223372036854775808,0.1]");
}
