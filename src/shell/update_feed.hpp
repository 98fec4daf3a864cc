#pragma once
// The update feed the updater plug-in reads: its endpoint and the public key that packages
// must be signed with.

#include <string>

namespace tessaloom::shell {

struct UpdateFeed {
  std::string endpoint;
  std::string public_key;  // standard base64 of the signature tool's public-key file
};

UpdateFeed configured_update_feed();

}  // namespace tessaloom::shell
