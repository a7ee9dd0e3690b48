#pragma once
// What the benchmarks share: a window that does nothing, the folder for their files and
// the sizes they compare.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/transform_host.h"

namespace ferrox::bench {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;
// The whole-file transform and the kernel alone run over this many bytes.
inline constexpr std::size_t kWholeFileBytes = 256 * kMiB;
// The one-block-per-call baseline is too slow for the whole file; it runs over a slice
// and is compared by throughput.
inline constexpr std::size_t kBaselineBytes = 4 * kMiB;

class IdleHost : public TransformHost {
 public:
  std::u16string PasswordText() override { return u"пароль для замера"; }
  void SetFileProgressMaximum(std::uint32_t) override {}
  void StepFileProgress(std::uint32_t) override {}
  void ShowMessage(const std::u16string&) override { ++messages; }
  void ProcessPendingMessages() override {}
  int messages = 0;
};

// FERROX_BENCH_DIR, or the system's temporary folder.
std::filesystem::path DataDirectory();

std::vector<std::uint8_t> Pattern(std::size_t size);

// Writes the file and reads it back once so that it is in the page cache.
void WriteCachedFile(const std::filesystem::path& path, std::size_t size);

std::u16string ToUtf16(const std::string& ascii);

}  // namespace ferrox::bench
