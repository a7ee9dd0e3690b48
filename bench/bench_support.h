#pragma once
// What the benchmarks share: a window that does nothing, the folder for their files, a
// sample file written into the page cache, and a few facts about the machine.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/transform_host.h"

namespace ferrox::bench {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

class IdleHost : public TransformHost {
 public:
  std::u16string PasswordText() override { return u"пароль для замера"; }
  void SetFileProgressMaximum(std::uint32_t) override {}
  void SetFileProgressPosition(std::uint32_t) override {}
  void StepFileProgress(std::uint32_t) override {}
  void ShowMessage(const std::u16string&) override { ++messages; }
  void ProcessPendingMessages() override {}
  int messages = 0;
};

// FERROX_BENCH_DIR, or the system's temporary folder.
std::filesystem::path DataDirectory();

// Writes `size` bytes of varied sample data (no two 16-byte blocks alike within a MiB)
// and reads them back once, so that the file is in the page cache.
void WriteCachedFile(const std::filesystem::path& path, std::size_t size);

// The path as UTF-16 for the transform; the benchmark's own paths are plain ASCII.
std::u16string ToUtf16(const std::string& ascii);

// "model name" of the first processor, or "unknown processor".
std::string ProcessorModel();
// The first three fields of /proc/loadavg.
std::string LoadAverage();

}  // namespace ferrox::bench
