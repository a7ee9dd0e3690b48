// Runs the registered benchmarks (each block kernel form on a 1 MiB run in the cache),
// then the side-by-side comparison of whole-file encryption on a large cached file.
//
// Options of its own, besides Google Benchmark's:
//   --file-mib=N      size of the file of the comparison (default 1024)
//   --rounds=N        passes of every measurement, taken in turns (default 3)
//   --slice-mib=N     part of the file the one-block-per-call pattern runs over (default 4)
//   --no-comparison   only the registered benchmarks
//   --transform-only  only the whole-file transform, one line (for comparing builds)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/durable_comparison.h"
#include "bench/file_comparison.h"
#include "engine/block_kernels.h"
#include "engine/cpu_features.h"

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
  std::map<std::string, double> rates;  // MB/s
};

// In-cache rates of the kernel forms against the scalar form, per direction, in the
// order of the forms from the narrowest to the widest.
void PrintKernelSummary(const SummaryReporter& reporter) {
  bool header = false;
  for (const char* direction : {"encrypt", "decrypt"}) {
    const auto rate = [&](const ferrox::BlockKernel& kernel) {
      const auto it = reporter.rates.find(std::string("KernelForm/") + kernel.name + "/" + direction);
      return it == reporter.rates.end() ? 0.0 : it->second;
    };
    const double scalar = rate(ferrox::ScalarKernel());
    for (const ferrox::BlockKernel* kernel : ferrox::KernelsFor(ferrox::DetectCpuFeatures())) {
      const double mbs = rate(*kernel);
      if (mbs <= 0) continue;
      if (!header) {
        std::printf("\nBlock kernels on a 1 MiB run in the cache (MB = 10^6 bytes)\n");
        header = true;
      }
      std::printf("  %-8s %-8s %10.1f MB/s", kernel->name, direction, mbs);
      if (scalar > 0) std::printf("  %6.2fx scalar", mbs / scalar);
      std::printf("\n");
    }
  }
}

bool TakeOption(const std::string& argument, const char* name, std::size_t& value) {
  const std::string prefix = std::string("--") + name + "=";
  if (argument.rfind(prefix, 0) != 0) return false;
  value = static_cast<std::size_t>(std::strtoull(argument.c_str() + prefix.size(), nullptr, 10));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ferrox::bench::ComparisonOptions options;
  bool comparison = true;
  bool transformOnly = false;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    std::size_t rounds = 0;
    if (TakeOption(argument, "file-mib", options.fileMiB) || TakeOption(argument, "slice-mib", options.sliceMiB)) {
      continue;
    }
    if (TakeOption(argument, "rounds", rounds)) {
      options.rounds = static_cast<int>(rounds);
      continue;
    }
    if (argument == "--no-comparison") {
      comparison = false;
      continue;
    }
    if (argument == "--transform-only") {
      transformOnly = true;
      continue;
    }
    rest.push_back(argv[i]);
  }
  if (options.fileMiB == 0 || options.rounds <= 0 || options.sliceMiB == 0) {
    std::fprintf(stderr, "--file-mib, --rounds and --slice-mib take a number above 0\n");
    return 1;
  }
  if (transformOnly) return ferrox::bench::RunTransformOnly(options) ? 0 : 1;
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintKernelSummary(reporter);
  benchmark::Shutdown();
  if (comparison && !ferrox::bench::RunFileComparison(options)) return 1;
  if (comparison && !ferrox::bench::RunDurableComparison(options)) return 1;
  return 0;
}
