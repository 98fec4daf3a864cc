// The update signature check: any public-key text, signature field and package bytes are
// either verified or refused with a text. The input is three parts split at the first two NULs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/plugins/updater/signature_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto first = input.find('\0');
  if (first == std::string_view::npos) return 0;
  const auto second = input.find('\0', first + 1);
  if (second == std::string_view::npos) return 0;
  const auto key_text = input.substr(0, first);
  const auto signature_text = input.substr(first + 1, second - first - 1);
  const auto package = input.substr(second + 1);

  auto key = tessaloom::updater::parse_public_key(key_text);
  auto signature = tessaloom::updater::decode_signature_field(signature_text);
  if (!key && key.error().empty()) std::abort();
  if (!signature && signature.error().empty()) std::abort();
  if (key && signature) {
    auto verified = tessaloom::updater::verify_package(*key, *signature, package);
    if (!verified && verified.error().empty()) std::abort();
  }
  return 0;
}
