// Resident memory around one large IPC call through the bridge: 200 MiB of arguments (rows of
// small records, the shape of a large query result) go through the bridge's parse and a plug-in
// that answers the same rows from a worker thread, so the reply envelope is as large. A moment
// after the page has its answer the window hands freed heap back to the system, as the GTK shell
// does; the reference is the same call without that step, measured in the same run. Each
// variant runs in a process of its own, so neither inherits the other's heap.
//
// Figures: resident memory after the call over before it (goal close to 1.0), the share of the
// call's growth still resident afterwards, and the memory the call leaves behind over what the
// reference leaves behind (goal well below 1).

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/platform/memory.hpp"
#include "common/task_runtime.hpp"
#include "shell/app_context.hpp"
#include "shell/ipc_bridge.hpp"
#include "shell/plugin_registry.hpp"

namespace {

using namespace tessaloom;
using namespace tessaloom::shell;

constexpr std::size_t kArgumentBytes = std::size_t{200} << 20;
constexpr double kMiB = 1 << 20;

struct Figures {
  double before = 0;  // bytes resident
  double peak = 0;
  double after = 0;
};

double resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The highest resident size since the last reset (VmHWM), in bytes.
double peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  }
  return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

class BenchHost final : public PluginHost {
 public:
  BenchHost() : context_(build_generated_context({}).value()) {}
  const AppContext& context() const override { return context_; }
  Result<Channel> channel(const Json&) override { return Failure{"no channels here"}; }
  void run_on_main_thread(std::function<void()> job) override { job(); }
  NativeWindow* main_window() override { return nullptr; }
  void set_page_zoom(double) override {}
  void exit(int) override {}
  void restart() override {}

 private:
  AppContext context_;
};

// Answers the rows it was sent, from a worker thread, as the shell's plug-ins do.
Plugin echo_plugin() {
  Plugin plugin{"bench", {}, {}};
  plugin.commands["echo"] = [](PluginCall call) {
    spawn_blocking([call = std::move(call)]() mutable {
      Json rows = std::move(call.args["rows"]);
      call.respond.resolve(rows);
    });
  };
  return plugin;
}

// {"rows":[{"id":"row-0","name":"Generation 0","data":"xxxx..."}, ...]} of about `bytes`.
std::string rows_argument(std::size_t bytes) {
  std::string text = "{\"rows\":[";
  text.reserve(bytes + 4096);
  const std::string data(140, 'x');
  for (long i = 0; text.size() < bytes; ++i) {
    if (i > 0) text += ',';
    text += "{\"id\":\"row-" + std::to_string(i) + "\",\"name\":\"Generation " + std::to_string(i) +
            "\",\"data\":\"" + data + "\"}";
  }
  text += "]}";
  return text;
}

// One call as the window makes it; returns the size of the reply envelope, which is released.
std::size_t call_once(const IpcBridge& bridge, std::string key, std::string args) {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<std::string> envelope;
  bridge.handle(kAppOrigin, BridgeMessage{std::move(key), "plugin:bench|echo", std::move(args)},
                [&](std::string reply) {
                  std::lock_guard lock(mutex);
                  envelope = std::move(reply);
                  answered.notify_all();
                });
  std::unique_lock lock(mutex);
  answered.wait(lock, [&] { return envelope.has_value(); });
  const std::size_t size = envelope->size();
  std::string().swap(*envelope);
  return size;
}

Figures measure(bool return_memory) {
  BenchHost host;
  PluginRegistry plugins;
  plugins.add(echo_plugin());
  const std::string key = make_launch_key();
  IpcBridge bridge(
      key, "main", [](const PluginCommandRequest&) -> Result<CommandScopes> { return CommandScopes{}; }, plugins,
      host, nullptr);
  call_once(bridge, key, R"({"rows":[{"id":"warm-up"}]})");  // worker threads and their arenas exist

  Figures figures;
  figures.before = resident_bytes();
  reset_peak();
  std::string args = rows_argument(kArgumentBytes);
  const std::size_t argument_size = args.size();
  const std::size_t reply_size = call_once(bridge, key, std::move(args));
  figures.peak = peak_resident_bytes();
  // The shell waits as long before handing memory back, so that the plug-in's worker has let go.
  std::this_thread::sleep_for(std::chrono::milliseconds(kReturnMemoryDelayMs));
  if (return_memory && (argument_size >= kLargeCallBytes || reply_size >= kLargeCallBytes))
    platform::return_free_memory_to_system();
  figures.after = resident_bytes();
  return figures;
}

// Runs one variant in a child process and reads its figures back through a pipe.
std::optional<Figures> measure_in_child(bool return_memory) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    const Figures figures = measure(return_memory);
    const auto written = write(pipe_ends[1], &figures, sizeof figures);
    _exit(written == static_cast<ssize_t>(sizeof figures) ? 0 : 1);
  }
  close(pipe_ends[1]);
  Figures figures;
  const auto read_bytes = read(pipe_ends[0], &figures, sizeof figures);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (read_bytes != static_cast<ssize_t>(sizeof figures) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return figures;
}

void print(const char* name, const Figures& f) {
  std::printf("%-34s before %7.1f MiB  peak %7.1f MiB  after %7.1f MiB  after/before %6.2f\n", name,
              f.before / kMiB, f.peak / kMiB, f.after / kMiB, f.after / f.before);
}

}  // namespace

int main() {
  const auto returned = measure_in_child(true);
  const auto reference = measure_in_child(false);
  if (!returned || !reference) {
    std::fprintf(stderr, "ipc_memory: a measuring process failed\n");
    return 1;
  }
  std::printf("one IPC call with %zu MiB of arguments and a reply as large\n", kArgumentBytes >> 20);
  print("memory handed back after the call", *returned);
  print("reference: kept by the allocator", *reference);
  // The bench process is small, so "after over before" magnifies a few MiB; the share of the
  // call's own growth that stays resident says the same without that.
  const double kept = returned->after - returned->before;
  const double kept_reference = reference->after - reference->before;
  std::printf("share of the call's growth still resident afterwards: %.3f (reference %.3f)\n",
              kept / (returned->peak - returned->before), kept_reference / (reference->peak - reference->before));
  std::printf("left resident after the call: %.1f MiB vs %.1f MiB in the reference, ratio %.3f (goal: well below 1)\n",
              kept / kMiB, kept_reference / kMiB, kept_reference > 0 ? kept / kept_reference : 0.0);
  return 0;
}
