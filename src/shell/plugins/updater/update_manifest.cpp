/*
 * Turns the update feed's JSON into either an update to offer, "nothing newer", or an error, and
 * builds the JSON record for the page. select_update compares versions before it looks at the
 * platform entry, so a feed that offers nothing newer is not faulted for lacking a download.
 */
#include "shell/plugins/updater/update_manifest.hpp"

namespace tessaloom::updater {
namespace {

// A member of the wrong type is treated like a missing one. The pointer refers into object and is
// valid only while that stays unchanged.
const std::string* string_member(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return nullptr;
  return found->get_ptr<const std::string*>();
}

}  // namespace

Result<std::optional<AvailableUpdate>> select_update(std::string_view feed_body,
                                                     std::string_view current_version) {
  // Bounded like all outside JSON: the feed is copied into the reply, and copying recurses.
  auto parsed = parse_json_strict(feed_body, kJsonMaxDepth);
  if (!parsed) return Failure{"Could not read the update feed: " + parsed.error()};
  if (!parsed->is_object()) {
    return Failure{"Could not read the update feed: not a JSON object"};
  }
  const Json& feed = *parsed;
  const std::string* version_text = string_member(feed, "version");
  if (!version_text) return Failure{"Could not read the update feed: no version"};
  auto offered = parse_semantic_version(*version_text);
  auto running = parse_semantic_version(current_version);
  // Both versions must parse before they are compared; the message tells a bad feed from a bad
  // running version.
  if (!offered) return Failure{"Could not read the update feed: invalid version " + *version_text};
  if (!running) return Failure{"Invalid running version " + std::string(current_version)};
  // Never offer the same or an older version.
  if (compare_versions(*offered, *running) <= 0) return std::optional<AvailableUpdate>{};

  auto platforms = feed.find("platforms");
  if (platforms == feed.end() || !platforms->is_object()) {
    return Failure{"Could not read the update feed: no platforms"};
  }
  // Reached only for a newer version, so a missing entry is a failure here, not "no update".
  auto entry = platforms->find(std::string(kPlatformKey));
  if (entry == platforms->end() || !entry->is_object()) {
    return Failure{"The update feed has no release for " + std::string(kPlatformKey)};
  }
  const std::string* url = string_member(*entry, "url");
  const std::string* signature = string_member(*entry, "signature");
  // An empty string is refused like a missing one, so an AvailableUpdate always has a URL and a
  // signature to work with.
  if (!url || url->empty()) return Failure{"The update feed gives no download URL"};
  if (!signature || signature->empty()) return Failure{"The update feed gives no signature"};

  AvailableUpdate update;
  update.current_version = std::string(current_version);
  update.version = *version_text;
  // Date and notes are optional: a missing or non-string value leaves them unset and does not
  // reject the feed.
  if (auto date = string_member(feed, "pub_date")) update.date = *date;
  if (auto notes = string_member(feed, "notes")) update.body = *notes;
  update.download_url = *url;
  update.signature = *signature;
  // Keeps the whole feed, including members not read here, for the page's rawJson.
  update.raw_json = feed;
  return std::optional<AvailableUpdate>{std::move(update)};
}

Json update_to_json(const AvailableUpdate& update, long long resource_id) {
  Json record = Json::object();
  record["available"] = true;
  record["currentVersion"] = update.current_version;
  record["version"] = update.version;
  // Unset values are sent as null, so the keys are present in every record.
  record["date"] = update.date ? Json(*update.date) : Json(nullptr);
  record["body"] = update.body ? Json(*update.body) : Json(nullptr);
  record["rawJson"] = update.raw_json;
  record["rid"] = resource_id;
  return record;
}

}  // namespace tessaloom::updater
