#include "bench/bench_support.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace ferrox::bench {

std::filesystem::path DataDirectory() {
  if (const char* dir = std::getenv("FERROX_BENCH_DIR"); dir != nullptr && *dir != '\0') {
    std::filesystem::create_directories(dir);
    return dir;
  }
  return std::filesystem::temp_directory_path();
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t x = 0x12345678;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return bytes;
}

void WriteCachedFile(const std::filesystem::path& path, std::size_t size) {
  const std::vector<std::uint8_t> bytes = Pattern(size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  std::vector<char> back(size);
  std::ifstream in(path, std::ios::binary);
  in.read(back.data(), static_cast<std::streamsize>(size));
}

std::u16string ToUtf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace ferrox::bench
