// Strict base64, percent-decoding and the UTF-8 repair: no input crashes them, and each keeps
// its promise (base64 round-trips, strict percent-decoding agrees with the lenient one, the
// repair always yields valid UTF-8 and leaves valid text alone).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/base64.hpp"
#include "common/percent_decoding.hpp"
#include "common/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto decoded = tessaloom::base64_decode(text)) {
    if (tessaloom::base64_decode(tessaloom::base64_encode(*decoded)).value() != *decoded) std::abort();
  }
  if (tessaloom::base64_decode(tessaloom::base64_encode(text)).value() != text) std::abort();

  const std::string lenient = tessaloom::percent_decode_lenient(text);
  if (auto strict = tessaloom::percent_decode_strict(text); strict && *strict != lenient) std::abort();

  const std::string repaired = tessaloom::utf8_lossy(text);
  if (!tessaloom::is_valid_utf8(repaired)) std::abort();
  if (tessaloom::is_valid_utf8(text) && repaired != text) std::abort();
  return 0;
}
