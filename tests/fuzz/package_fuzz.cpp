// The update package reader: any bytes in place of a package either install inside the
// install folder or fail with a text, and nothing is written outside it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/plugins/updater/package_install.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path work = fs::temp_directory_path() / ("tl-package-fuzz-" + std::to_string(::getpid()));
  std::error_code ignored;
  fs::remove_all(work, ignored);
  fs::create_directories(work / "install");
  const fs::path package = work / "package.tar.gz";
  std::ofstream(package, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  auto installed = tessaloom::updater::install_package(package, work / "install");
  if (!installed && installed.error().empty()) std::abort();
  for (const auto& entry : fs::directory_iterator(work)) {
    const auto name = entry.path().filename();
    if (name != "install" && name != "package.tar.gz") std::abort();  // written outside
  }
  return 0;
}
