/*
 * Joins command, key and reason into one message, inserting each verbatim with no escaping of
 * backticks.
 */
#include "common/invalid_args.hpp"

namespace tessaloom {

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

}  // namespace tessaloom
