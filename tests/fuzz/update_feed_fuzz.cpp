// The update feed: any body is a chosen update, no update, or a failure with a text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/plugins/updater/update_manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto selected = tessaloom::updater::select_update(body, "0.1.3");
  if (!selected && selected.error().empty()) std::abort();
  if (selected && *selected) (void)tessaloom::updater::update_to_json(**selected, 1);
  return 0;
}
