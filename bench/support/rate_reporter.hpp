#pragma once
// Runs the registered benchmarks and keeps each one's items per second, so a benchmark can
// print its figures as ratios to a reference measured side by side in the same run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tessaloom::bench {

class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      auto rate = run.counters.find("items_per_second");
      if (rate != run.counters.end()) rates[run.benchmark_name()] = rate->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

// Benchmark name -> items per second, for every benchmark that counts items.
inline std::map<std::string, double> run_benchmarks_keeping_rates(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.rates;
}

}  // namespace tessaloom::bench
