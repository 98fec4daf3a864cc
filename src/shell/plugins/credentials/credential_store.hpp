#pragma once
// Where the two API keys live: the desktop's protected credential storage. The plug-in talks
// to this interface; the Secret Service implementation is the real one, tests add a fake.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace tessaloom {

// Called on the calling thread when the store starts waiting for the person at the desktop
// (the keyring asks for a password to unlock or create a keyring). May be empty.
using WaitingForUserFn = std::function<void()>;

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // The stored key, or nullopt when there is none.
  virtual Result<std::optional<std::string>> get(const std::string& provider, const WaitingForUserFn& waiting) = 0;
  virtual Status set(const std::string& provider, const std::string& key, const WaitingForUserFn& waiting) = 0;
  // Succeeds when nothing was stored.
  virtual Status remove(const std::string& provider, const WaitingForUserFn& waiting) = 0;
};

// The Secret Service over D-Bus (GNOME Keyring, KWallet ...), through libsecret: one item per
// provider in the default collection. Calls block: run them off the main thread. A call waits
// as long as the keyring asks the user something; when no service answers within a few seconds
// (no session bus, or a service that never replies), it fails and nothing is kept anywhere else.
std::shared_ptr<CredentialStore> make_secret_service_store();

}  // namespace tessaloom
