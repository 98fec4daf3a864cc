// Decoding a typical save_generation_result request and encoding its reply, in calls per
// second, next to a plain nlohmann parse and dump of the same text as the reference.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "commands/reply_records.hpp"
#include "commands/request_records.hpp"
#include "app/read_request_arg.hpp"
#include "support/rate_reporter.hpp"

namespace {

using namespace tessaloom;

// The arguments of one call as the page sends them: a prompt, a model id and the workflow
// snapshot (the canvas as JSON text, a few kilobytes of escaped quotes).
std::string typical_arguments() {
  Json nodes = Json::array();
  for (int i = 0; i < 12; ++i) {
    nodes.push_back({{"id", "node-" + std::to_string(i)},
                     {"type", i % 3 == 0 ? "imageGen" : "textGen"},
                     {"position", {{"x", 120.5 * i}, {"y", 80.25 * i}}},
                     {"data", {{"prompt", "a lighthouse at dusk, volumetric light, 35mm"}, {"seed", 1234 + i}}}});
  }
  Json snapshot = {{"nodes", nodes}, {"edges", Json::array({{{"source", "node-0"}, {"target", "node-1"}}})}};
  // The snapshot goes in as a string, not as a nested object, so the final dump escapes its quotes
  // and decoding has to undo that. Nesting it directly would make the request smaller and leave
  // that work out.
  Json req = {{"output_url", "https://v3.fal.media/files/rabbit/Xk2f9aQ_output.png?token=abc"},
              {"metadata",
               {{"prompt", "A lighthouse on a cliff at dusk, volumetric light, film grain, \"cinematic\" — ünïcode"},
                {"model_id", "fal-ai/flux/dev"},
                {"workflow_snapshot", snapshot.dump()},
                {"media_type", "image"}}}};
  return Json{{"req", req}}.dump();
}

// Built on the first call and then reused, so the reference and the decoders read the same bytes,
// and main can print their size.
const std::string& arguments() {
  static const std::string text = typical_arguments();
  return text;
}

// A fixed record, built once, with a path and a file name of realistic length, so encoding is
// measured without the cost of making the values.
const SaveGenerationResponse& typical_reply() {
  static const SaveGenerationResponse reply{
      "0b7c1e9a-3f7e-4c55-8a0e-1d2c3b4a5f60",
      "/home/ada/Documents/Tessaloom/Outputs/2026-12-17/20261217_031500_0b7c1e9a-3f7e-4c55-8a0e-1d2c3b4a5f60.png",
      "20261217_031500_0b7c1e9a-3f7e-4c55-8a0e-1d2c3b4a5f60.png"};
  return reply;
}

// The dump writes the request back out, not the much shorter reply. The reference therefore
// serialises more text than EncodeReply does, which matters when reading that ratio.
void Reference_NlohmannParseAndDump(benchmark::State& state) {
  for (auto _ : state) {
    Json value = Json::parse(arguments());
    std::string text = value.dump();
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

// Covers both decoding steps: the strict parse, limited to kJsonMaxDepth, and reading the typed
// record from the req member. The text is parsed anew in each iteration because the parsed value
// is moved into the arguments.
void DecodeRequest(benchmark::State& state) {
  for (auto _ : state) {
    auto args = parse_json_strict(arguments(), kJsonMaxDepth);
    auto request = read_request_arg<SaveGenerationRequest>("save_generation_result", "req", IpcArguments(std::move(args).value()));
    benchmark::DoNotOptimize(request);
  }
  state.SetItemsProcessed(state.iterations());
}

void EncodeReply(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = encode_reply(typical_reply());
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

// The JSON work of one whole call, request in and reply out, without running the command. One item
// is one such call, so this rate is the one to hold against the reference's parse and dump.
void DecodeRequestAndEncodeReply(benchmark::State& state) {
  for (auto _ : state) {
    auto args = parse_json_strict(arguments(), kJsonMaxDepth);
    auto request = read_request_arg<SaveGenerationRequest>("save_generation_result", "req", IpcArguments(std::move(args).value()));
    benchmark::DoNotOptimize(request);
    std::string text = encode_reply(typical_reply());
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Reference_NlohmannParseAndDump);
BENCHMARK(DecodeRequest);
BENCHMARK(EncodeReply);
BENCHMARK(DecodeRequestAndEncodeReply);

}  // namespace

int main(int argc, char** argv) {
  const auto rates = tessaloom::bench::run_benchmarks_keeping_rates(&argc, argv);

  auto reference = rates.find("Reference_NlohmannParseAndDump");
  // A command-line filter can leave the reference out. Without it no ratio can be formed, so the
  // run still ends successfully with just the library's own table.
  if (reference == rates.end() || reference->second <= 0) return 0;
  std::printf("\nrequest arguments: %zu bytes; reference (nlohmann parse + dump): %.0f calls/s\n",
              arguments().size(), reference->second);
  // The map is ordered by name, so these lines come out alphabetically and not in the order of
  // registration.
  for (const auto& [name, rate] : rates) {
    if (name == reference->first) continue;
    // This is rate over rate, so higher is better: 30,000 calls a second against a reference of
    // 20,000 prints 1.50. The permission benchmark prints a ratio of times, where higher is worse.
    std::printf("%-28s %12.0f calls/s  ratio to reference %.2f\n", name.c_str(), rate, rate / reference->second);
  }
  return 0;
}
