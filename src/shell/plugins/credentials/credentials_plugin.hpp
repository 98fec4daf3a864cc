#pragma once
// The credentials plug-in: get, set and delete of the API keys of "fal" and "replicate" in the
// protected credential storage. get answers the key or null. Each takes an optional `onEvent`
// channel that hears {"event":"WaitingForKeyring"} when the keyring starts asking the user
// something. Keys never appear in a failure text, a log line or anywhere outside the store.

#include <memory>

#include "shell/plugin.hpp"
#include "shell/plugins/credentials/credential_store.hpp"

namespace tessaloom::shell {

Plugin make_credentials_plugin(std::shared_ptr<CredentialStore> store);

}  // namespace tessaloom::shell
