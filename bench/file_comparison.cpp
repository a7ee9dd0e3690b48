/*
 * Times a set of passes over one cached sample file: the in-place transform, a plain read and
 * write-back, the fxen command, openssl and age when present, a one-block-per-call pattern over a
 * slice, and each block kernel in memory. The passes run in rounds taken in turn, and the table
 * then prints each median with its MB/s and its ratio to the transform. Each Measurement pairs a
 * label with a pass and keeps one time per round. Labels double as keys: the figures for
 * PrintTargets are looked up by label prefix, so renaming a label can turn its figure into 0
 * without any error. RunTransformOnly times the transform alone to compare builds.
 */
#include "bench/file_comparison.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/file_measurements.h"
#include "engine/block_kernels.h"
#include "engine/cpu_features.h"

namespace ferrox::bench {
namespace {

// Removes the file however the comparison ends.
class ScratchFile {
 public:
  explicit ScratchFile(std::filesystem::path path) : path_(std::move(path)) {}
  // Removes the path with errors ignored, so the scratch files go on every return and after an
  // exception alike, even when a file was never created.
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Measurement {
  Measurement(std::string labelText, std::function<double()> onePass, double toWholeFile = 1.0)
      : label(std::move(labelText)), pass(std::move(onePass)), scale(toWholeFile) {}

  std::string label;
  std::function<double()> pass;
  double scale = 1.0;  // from the bytes measured to the whole file
  std::vector<double> seconds;

  // Median of a sorted copy, times the scale: a 4 MiB slice of a 1024 MiB file has scale 256, so a
  // 0.02 s median reports 5.12 s.
  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2] * scale;
  }
};

// Only a count of exactly 1 prints "1 thread"; any other value, 0 included, prints "2 threads".
const char* ThreadsText() { return std::thread::hardware_concurrency() == 1 ? "1 thread" : "2 threads"; }

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// Medians for the whole file, in seconds; 0 for what could not be measured here.
struct Figures {
  double scalar, avx2, avx512, activeKernel, transform, io, openssl, fxen, age;
};

void PrintTargets(const Figures& f) {
  std::printf("\n  Targets\n");
  const auto line = [](const std::string& what, const std::string& value, bool met) {
    std::printf("  %-62s %-22s %s\n", what.c_str(), value.c_str(), Verdict(met));
  };
  const auto times = [](double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", x);
    return std::string(text);
  };
  bool allMet = true;
  // Each kernel is compared with scalar. Scalar 4.0 s against avx2 0.9 s gives 4.44x, which meets
  // 4x. A figure of 0 means the kernel is absent: its line says so and leaves allMet untouched.
  for (const auto& [name, seconds, wanted] : {std::tuple{"avx512", f.avx512, 8}, std::tuple{"avx2", f.avx2, 4}}) {
    const std::string what = std::string(name) + " kernel >= " + std::to_string(wanted) + "x scalar";
    if (seconds <= 0) {
      std::printf("  %-62s not measured: this processor lacks it\n", what.c_str());
      continue;
    }
    const bool met = f.scalar / seconds >= wanted;
    allMet = allMet && met;
    line(what, times(f.scalar / seconds), met);
    if (!met) std::printf("    the in-cache figures above show whether memory traffic or the form itself holds it back\n");
  }

  // Kernel 1.0 s and transform 1.1 s give 0.91x of the kernel. A transform of 0.7 s against 0.6 s
  // of plain I/O gives 1.17x. Either ratio alone meets the target.
  const double ofKernel = f.activeKernel / f.transform;
  const double ofIo = f.transform / f.io;
  const bool transformMet = ofKernel >= 0.8 || ofIo <= 1.2;
  allMet = allMet && transformMet;
  line("transform >= 0.8x the kernel alone, or <= 1.2x the time of the", times(ofKernel) + " / " + times(ofIo),
       transformMet);
  std::printf("    plain read + write back (either will do)\n");
  // With both threads busy all the time, the file calls and the cipher share two cores:
  // the time cannot fall below half their sum.
  const double floor = (f.activeKernel + f.io) / 2;
  std::printf("    with the cipher and the file calls shared by two threads the transform needs at\n"
              "    least (kernel + read/write) / 2 = %.3f s = %.2fx the read + write back\n",
              floor, floor / f.io);

  if (f.openssl > 0) {
    // Met when the transform takes no longer than openssl; the printed ratio is openssl's time
    // over the transform's time.
    const bool opensslMet = f.transform <= f.openssl;
    allMet = allMet && opensslMet;
    line("encryption of the whole file no slower than openssl", times(f.openssl / f.transform) + " faster",
         opensslMet);
  } else {
    std::printf("  %-62s not measured: no openssl\n", "encryption of the whole file no slower than openssl");
  }
  // With no fxen figure, none of the three fxen lines is printed, nor do they bear on allMet.
  if (f.fxen > 0) {
    // Transform 1.0 s against fxen 1.04 s gives 0.96, which meets 0.95.
    const bool wrapMet = f.transform / f.fxen >= 0.95;
    allMet = allMet && wrapMet;
    line("fxen command >= 0.95x the library call it wraps", times(f.transform / f.fxen), wrapMet);
    for (const auto& [peer, seconds] : {std::pair{"openssl", f.openssl}, std::pair{"age", f.age}}) {
      const std::string what = std::string("fxen command ahead of ") + peer;
      if (seconds <= 0) {
        std::printf("  %-62s not measured: no %s\n", what.c_str(), peer);
        continue;
      }
      // A tie does not count: fxen must be strictly faster.
      const bool met = f.fxen < seconds;
      allMet = allMet && met;
      line(what, times(seconds / f.fxen) + " faster", met);
    }
  }
  std::printf("  %s\n", allMet ? "Every target met." : "Some target MISSED (see above).");
}

}  // namespace

bool RunFileComparison(const ComparisonOptions& options) {
  const std::size_t fileBytes = options.fileMiB * kMiB;
  // The slice is capped at the file: sliceMiB 4 with fileMiB 2 gives 2 MiB.
  const std::size_t sliceBytes = std::min(options.sliceMiB, options.fileMiB) * kMiB;
  const double megabytes = static_cast<double>(fileBytes) / 1e6;
  const std::filesystem::path directory = DataDirectory();
  // The scratch files are made outside the try, so their removal does not depend on which return
  // is taken.
  const ScratchFile file(directory / "ferrox-bench-whole-file.bin");
  const ScratchFile opensslOutput(directory / "ferrox-bench-openssl-output.bin");
  const ScratchFile ageOutput(directory / "ferrox-bench-age-output.bin");
  const ScratchFile ageIdentity(directory / "ferrox-bench-age-identity.txt");
  const std::vector<const BlockKernel*> kernels = KernelsFor(DetectCpuFeatures());
  const BlockKernel& active = ActiveKernel();
  const std::string loadBefore = LoadAverage();

  try {
    std::printf("\nWhole-file comparison: %zu MiB file in the page cache (%s)\n", options.fileMiB,
                file.Path().c_str());
    WriteCachedFile(file.Path(), fileBytes);
    // The in-memory copy that every kernel pass below works on; the reference capture keeps it
    // shared across rounds.
    std::vector<std::uint8_t> bytes = ReadWholeFile(file.Path());

    std::vector<Measurement> measurements;
    // The lambdas capture by reference; the files and buffer they use live until the function
    // returns, past the rounds.
    measurements.emplace_back("whole-file transform, encrypt (" + std::string(active.name) + ", " + ThreadsText() + ")",
                              [&] { return TimeFileTransform(file.Path()); });
    measurements.emplace_back("plain read + write back, 1 MiB runs",
                              [&] { return TimeReadAndWriteBack(file.Path()); });
    // Without openssl no measurement carries its label, so its median comes back 0 and
    // PrintTargets reports it as not measured.
    const bool haveOpenssl = CommandOnPath("openssl");
    if (haveOpenssl) {
      measurements.emplace_back("openssl enc -aes-128-ecb -nopad, new file",
                                [&] { return TimeOpensslCommand(file.Path(), opensslOutput.Path()); });
    } else {
      std::printf("  openssl is not on the PATH: its command is left out\n");
    }
    // The fxen command is always measured; its pass renames the output back so the next pass finds
    // the file.
    measurements.emplace_back("fxen encrypt, the command (renames)",
                              [&] { return TimeFxenCommand(FERROX_FXEN_PATH, file.Path()); });
    if (CommandOnPath("age") && CommandOnPath("age-keygen")) {
      // One identity is made before the rounds. The recipient is captured by value because this
      // local ends with the if block, long before the passes run.
      const std::string recipient = MakeAgeRecipient(ageIdentity.Path());
      measurements.emplace_back("age -r <recipient key>, new file",
                                [&, recipient] { return TimeAgeCommand(recipient, file.Path(), ageOutput.Path()); });
    } else {
      std::printf("  age is not on the PATH: its command is left out\n");
    }
    // Scale = fileBytes / sliceBytes, for example 1024 / 4 = 256.
    measurements.emplace_back(
        "one block per read/seek/write (" + std::to_string(sliceBytes / kMiB) + " MiB, scaled)",
        [&] { return TimeOneBlockPerCall(file.Path(), sliceBytes); },
        static_cast<double>(fileBytes) / static_cast<double>(sliceBytes));
    for (const BlockKernel* kernel : kernels) {
      measurements.emplace_back("kernel " + std::string(kernel->name) + " alone, in memory, 1 thread",
                                [&bytes, kernel] { return TimeKernel(*kernel, bytes); });
    }

    // In turns, so that a change in the load of the machine touches every figure alike.
    // Dirty pages are flushed between passes, untimed, so that no pass pays for another's
    // write-back.
    for (int round = 0; round < options.rounds; ++round) {
      // Every measurement runs once per round, in the order it was added.
      for (Measurement& m : measurements) {
        ::sync();
        m.seconds.push_back(m.pass());
      }
      std::printf("  round %d of %d done\n", round + 1, options.rounds);
      std::fflush(stdout);
    }

    // The median of the measurement whose label begins so; 0 when there is none.
    const auto median = [&](const std::string& prefix) {
      // The first label starting with the prefix wins. The kernel queries end in a space so that a
      // kernel name cannot match as the start of a longer one.
      for (const Measurement& m : measurements)
        if (m.label.rfind(prefix, 0) == 0) return m.Median();
      return 0.0;
    };
    const double transform = median("whole-file transform");

    std::printf("\n  %-58s %10s %10s %12s\n", "", "s per file", "MB/s", "vs transform");
    for (const Measurement& m : measurements) {
      const double s = m.Median();
      // The last column is this row over the transform: 2.0 s against 1.0 s prints 2.00x.
      std::printf("  %-58s %10.3f %10.1f %11.2fx\n", m.label.c_str(), s, megabytes / s, s / transform);
    }
    std::printf("  (median of %d rounds; MB = 10^6 bytes; \"vs transform\" is how many times longer than the\n"
                "  transform it takes; the one-block pattern ran over the first %zu MiB only and is scaled\n"
                "  to the whole file, which it would take too long to do)\n",
                options.rounds, sliceBytes / kMiB);

    PrintTargets(Figures{median("kernel scalar "), median("kernel avx2 "), median("kernel avx512 "),
                         median("kernel " + std::string(active.name) + " "), transform, median("plain read"),
                         median("openssl"), median("fxen"), median("age")});
    std::printf("\n  Machine: %s, %u logical processors; load average %s before, %s after\n",
                ProcessorModel().c_str(), std::thread::hardware_concurrency(), loadBefore.c_str(),
                LoadAverage().c_str());
    return true;
  } catch (const std::exception& error) {
    std::printf("  comparison failed: %s\n", error.what());
    return false;
  }
}

bool RunTransformOnly(const ComparisonOptions& options) {
#if defined(__i386__)
  const char* build = "i686";
#elif defined(__x86_64__)
  const char* build = "x86_64";
#else
  const char* build = "this";
#endif
  const ScratchFile file(DataDirectory() / "ferrox-bench-transform-only.bin");
  try {
    WriteCachedFile(file.Path(), options.fileMiB * kMiB);
    // No label, since only this one median is printed.
    Measurement transform("", [&] { return TimeFileTransform(file.Path()); });
    for (int round = 0; round < options.rounds; ++round) {
      ::sync();
      transform.seconds.push_back(transform.pass());
    }
    std::printf("whole-file transform, %zu MiB, %s build (%s kernel, %s): %.3f s per file\n", options.fileMiB, build,
                ActiveKernel().name, ThreadsText(), transform.Median());
    return true;
  } catch (const std::exception& error) {
    std::printf("transform failed: %s\n", error.what());
    return false;
  }
}

}  // namespace ferrox::bench
