// The GTK clipboard under a private Xvfb: what another program reads back (xclip) must be the
// image, in both offered forms, alpha included.

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "commands/copy_image_to_clipboard.hpp"
#include "commands/image_decode.hpp"
#include "shell/platform.hpp"
#include "support/image_fixtures.hpp"
#include "support/temp_documents.hpp"

// Handed to posix_spawnp below, so that Xvfb starts with the test's own environment.
extern char** environ;

namespace tessaloom {
namespace {

// An Xvfb server of this test's own, on a display number it picks itself.
class PrivateXvfb {
 public:
  // Empty when Xvfb is not installed; an assertion fails for any other trouble.
  static std::optional<std::string> start(pid_t& pid) {
    // Xvfb writes its display number to the write end, whose descriptor number goes on its command
    // line. A plain pipe() descriptor survives exec, so the child can use that number as it is.
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    std::string fd_text = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", "320x240x24",
                          "-nolisten", "tcp", nullptr};
    int spawned = posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ);
    // The child now holds the only write end. If it exits without reporting, the read sees end of
    // file at once instead of the poll waiting out its 20 seconds.
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      return std::nullopt;
    }
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    // Reads byte by byte up to the newline: "12\n" becomes ":12". The time limit applies to each
    // wait for a byte, not to the whole number.
    while (poll(&ready, 1, 20000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) return std::string();
    return ":" + number;
  }
};

pid_t xvfb_pid = -1;
bool xvfb_missing = false;

class GtkClipboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto display = PrivateXvfb::start(xvfb_pid);
    if (!display) {
      xvfb_missing = true;
      return;
    }
    ASSERT_FALSE(display->empty()) << "Xvfb did not report its display";
    // GDK chooses its backend and display from the environment when GTK is initialised, so these
    // must be set before gtk_init_check.
    setenv("DISPLAY", display->c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  static void TearDownTestSuite() {
    if (xvfb_pid > 0) {
      kill(xvfb_pid, SIGTERM);
      // Reaps the server, so no zombie is left behind.
      waitpid(xvfb_pid, nullptr, 0);
    }
  }
  void SetUp() override {
    if (xvfb_missing) GTEST_SKIP() << "Xvfb is not installed";
  }

  // Runs `work` on another thread while this thread, GTK's, keeps the main loop turning.
  template <class F>
  static void with_main_loop(F work) {
    // An X11 selection is served by the program that owns it, here this process, so a reader such
    // as xclip gets its data only while this loop turns. The worker sets the flag before waking
    // the context; the other way round, the loop could see false and block again.
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done = true;
      g_main_context_wakeup(nullptr);
    });
    while (!done) g_main_context_iteration(nullptr, TRUE);
    worker.join();
  }

  static std::string read_clipboard(const std::string& target) {
    std::string output;
    with_main_loop([&] {
      // The time limit ends xclip if the selection is not answered, so the worker finishes and the
      // test fails on the content instead of hanging.
      std::string command = "timeout 20 xclip -selection clipboard -t " + target + " -o";
      FILE* pipe = popen(command.c_str(), "r");
      if (pipe == nullptr) return;
      char buffer[4096];
      std::size_t got;
      while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
      pclose(pipe);
    });
    return output;
  }

  test::TempDocuments temp_;
};

TEST_F(GtkClipboard, OtherProgramsReadTheImageAsPngAndBmpWithAlpha) {
  // 2 x 2: opaque red, half-transparent green, fully transparent blue, opaque white.
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128,
                                          0, 0, 255, 0, 255, 255, 255, 255};
  const auto path = temp_.root() / "picture.png";
  test::write_file(path, test::make_png(2, 2, 6, 8, rgba));

  Status status = Failure{"not run"};
  with_main_loop([&] { status = copy_image_file_to(path.string(), shell::desktop_clipboard()); });
  ASSERT_TRUE(status.ok()) << status.error();

  const std::string targets = read_clipboard("TARGETS");
  EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
  EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;

  for (const char* target : {"image/png", "image/bmp"}) {
    auto decoded = decode_image(read_clipboard(target));
    ASSERT_TRUE(decoded.ok()) << target << ": " << decoded.error();
    RgbaImage image = to_rgba8(*decoded);
    EXPECT_EQ(image.width, 2u) << target;
    EXPECT_EQ(image.height, 2u) << target;
    // The third pixel is blue with alpha 0. A form that multiplied colour by alpha would bring it
    // back as black, so equality also shows that hidden colour survives.
    EXPECT_EQ(image.pixels, rgba) << target;
  }
}

}  // namespace
}  // namespace tessaloom
