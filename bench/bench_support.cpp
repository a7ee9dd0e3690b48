/*
 * Gives the benchmarks a folder for their files, a sample file left in the page cache, a checked
 * ASCII-to-UTF-16 conversion and two machine facts read from /proc.
 */
#include "bench/bench_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace ferrox::bench {

std::filesystem::path DataDirectory() {
  // A set, non-empty variable names the folder, created with its parents first; an empty value
  // falls back to the temporary folder.
  if (const char* dir = std::getenv("FERROX_BENCH_DIR"); dir != nullptr && *dir != '\0') {
    std::filesystem::create_directories(dir);
    return dir;
  }
  return std::filesystem::temp_directory_path();
}

void WriteCachedFile(const std::filesystem::path& path, std::size_t size) {
  std::vector<char> chunk(kMiB);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::uint32_t x = 0x12345678;
    // Whole 1 MiB chunks, the last cut short: 2.5 MiB is written as 1, 1 and 0.5 MiB.
    for (std::size_t done = 0; done < size; done += chunk.size()) {
      for (char& b : chunk) {
        // The generator state carries over from chunk to chunk, so chunks are not copies of one
        // another; each byte is the state's top 8 bits.
        x = x * 1664525u + 1013904223u;
        b = static_cast<char>(x >> 24);
      }
      out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), size - done)));
    }
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  // The writer's scope has closed, so its data is out before this read, whose bytes are thrown
  // away and serve only to fill the cache.
  std::ifstream in(path, std::ios::binary);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
  }
}

std::u16string ToUtf16(const std::string& ascii) {
  for (const char c : ascii) {
    if (static_cast<unsigned char>(c) >= 0x80) throw std::runtime_error("the benchmark needs an ASCII path: " + ascii);
  }
  // Each char widens to one char16_t, which is right only because every byte was checked to be
  // below 0x80.
  return std::u16string(ascii.begin(), ascii.end());
}

std::string ProcessorModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    const auto colon = line.find(':');
    if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return "unknown processor";
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  if (!(in >> a >> b >> c)) return "unknown";
  return a + " " + b + " " + c;
}

}  // namespace ferrox::bench
