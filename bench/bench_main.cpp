// Runs the benchmarks and ends with the ratios between them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/bench_support.h"
#include "engine/block_kernels.h"

namespace {

// Keeps the throughput of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto rate = run.counters.find("bytes_per_second");
      if (!run.error_occurred && rate != run.counters.end()) rates[run.benchmark_name()] = rate->second.value / 1e6;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Rate(const std::string& name) const {
    const auto it = rates.find(name);
    return it == rates.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> rates;  // MB/s
};

void PrintSummary(const SummaryReporter& reporter) {
  using namespace ferrox;
  std::printf("\nSummary (MB = 10^6 bytes)\n");
  for (const auto& [name, rate] : reporter.rates)
    if (name.rfind("Kernel/", 0) == 0)
      std::printf("  block kernel %-23s %10.1f MB/s (1 MiB buffer in cache)\n", name.c_str() + 7, rate);
  const double kernel = reporter.Rate("KernelOver256MiB/iterations:4/real_time");
  const double file = reporter.Rate("FileTransform256MiB/iterations:4/real_time");
  const double baseline = reporter.Rate("OneBlockPerCallBaseline4MiB/iterations:2/real_time");
  if (kernel > 0) std::printf("  kernel %-8s alone over 256 MiB    %10.1f MB/s\n", ActiveKernel().name, kernel);
  if (file > 0) std::printf("  whole-file transform, 256 MiB file   %10.1f MB/s (file in the page cache)\n", file);
  if (baseline > 0) {
    std::printf("  one-block read/seek/write baseline   %10.2f MB/s (measured on a 4 MiB slice, not the whole\n"
                "                                                   256 MiB, which would take too long)\n",
                baseline);
  }
  if (kernel > 0 && file > 0) std::printf("  file transform / kernel alone        %10.2f\n", file / kernel);
  if (baseline > 0 && file > 0)
    std::printf("  file transform / baseline            %10.0f x (throughputs compared)\n", file / baseline);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
