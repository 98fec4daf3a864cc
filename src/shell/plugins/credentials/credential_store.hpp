#pragma once
// Where the two API keys live: the desktop's protected credential storage. The plug-in talks
// to this interface; the platform gives the real one (shell/platform.hpp), tests add a fake.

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


}  // namespace tessaloom
