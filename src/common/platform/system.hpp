#pragma once
// The few things the back end asks of the operating system, behind one seam so tests can fix
// them: the Documents and home folders, the clock, the random source.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace tessaloom::platform {

// The user's Documents folder as the desktop reports it (XDG_DOCUMENTS_DIR from
// user-dirs.dirs, read as data; $HOME/Documents when it names none); nullopt without a home.
std::optional<std::filesystem::path> documents_dir();

// The user's home folder; nullopt when there is none.
std::optional<std::filesystem::path> home_dir();

// The system clock (UTC instant); local-time conversion uses the process's time zone.
std::chrono::system_clock::time_point now();

// Fills out with bytes from the system's random source.
void random_bytes(void* out, std::size_t size);

// Test seams: replace a query for the life of the returned guard's scope.
struct ClockOverride {
  explicit ClockOverride(std::function<std::chrono::system_clock::time_point()> clock);
  ~ClockOverride();
  ClockOverride(const ClockOverride&) = delete;
  ClockOverride& operator=(const ClockOverride&) = delete;
};

struct RandomOverride {
  explicit RandomOverride(std::function<void(void*, std::size_t)> source);
  ~RandomOverride();
  RandomOverride(const RandomOverride&) = delete;
  RandomOverride& operator=(const RandomOverride&) = delete;
};

}  // namespace tessaloom::platform
