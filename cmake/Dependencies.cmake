# Third-party libraries, all from Debian's packages (installed by scripts/setup).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CURL REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(ZLIB REQUIRED)

pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)

add_library(tessaloom_deps INTERFACE)
target_link_libraries(tessaloom_deps INTERFACE
  Threads::Threads ZLIB::ZLIB nlohmann_json::nlohmann_json CURL::libcurl Boost::headers
  PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::BROTLI PkgConfig::SQLITE PkgConfig::SODIUM
  PkgConfig::SECRET PkgConfig::PNG PkgConfig::JPEG PkgConfig::WEBP)
# Debian's stb lives in /usr/include/stb; treat it as a system header so our warnings stay ours.
target_include_directories(tessaloom_deps SYSTEM INTERFACE /usr/include/stb)
