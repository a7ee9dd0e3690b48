// fxen's password from a file, a descriptor or standard input: any bytes in the stream,
// an in-memory file. Lines near the longest taken (64 KiB) lie beyond the inputs of the
// usual runs: read a byte at a time, one such stream takes over a second.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/console.h"
#include "engine/utf8.h"
#include "tests/fuzz/fuzz_support.h"

namespace ferrox::fuzz {
namespace {

constexpr std::size_t kLongestLine = 64 * 1024;

// An in-memory file holding `bytes`, read from its start.
class MemoryFile {
 public:
  explicit MemoryFile(const std::string& bytes) : fd_(::memfd_create("password", MFD_CLOEXEC)) {
    Require(fd_ >= 0, "an in-memory file can be made");
    Require(::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "the stream is written");
    Rewind();
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  int Get() const { return fd_; }
  void Rewind() const { ::lseek(fd_, 0, SEEK_SET); }
  std::size_t Position() const { return static_cast<std::size_t>(::lseek(fd_, 0, SEEK_CUR)); }

 private:
  int fd_;
};

// Standard input taken from `file` for as long as the object lives.
class StandardInputFrom {
 public:
  explicit StandardInputFrom(const MemoryFile& file) : saved_(::dup(STDIN_FILENO)) {
    Require(saved_ >= 0 && ::dup2(file.Get(), STDIN_FILENO) == STDIN_FILENO, "standard input can be replaced");
  }
  ~StandardInputFrom() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;

 private:
  int saved_;
};

// The password is the first line without its "\n" and one "\r" before it; a line longer
// than the longest taken fails; bytes that are not UTF-8 text (a NUL included) are refused.
void CheckRead(const std::string& stream, const cli::SecretText& secret, const char* source) {
  const std::size_t newline = stream.find('\n');
  std::string line = stream.substr(0, newline);
  if (line.size() > kLongestLine) {
    Require(secret.status == cli::SecretStatus::kFailed && secret.text.empty(), source);
    return;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::optional<std::u16string> expected = Utf8ToUtf16(line);
  if (!expected) {
    Require(secret.status == cli::SecretStatus::kNotText && secret.text.empty(), source);
    return;
  }
  Require(secret.status == cli::SecretStatus::kRead && secret.text == *expected, source);
}

// Nothing after the line's end is taken from a shared stream.
void CheckPosition(const std::string& stream, const cli::SecretText& secret, const MemoryFile& file) {
  const std::size_t newline = stream.find('\n');
  const std::size_t lineEnd = newline == std::string::npos ? stream.size() : newline + 1;
  if (secret.status == cli::SecretStatus::kRead || secret.status == cli::SecretStatus::kNotText) {
    Require(file.Position() == lineEnd, "the stream is read up to the end of the first line and no further");
  } else {
    Require(file.Position() <= lineEnd, "a failed read stops within the first line");
  }
}

void CheckStream(const std::string& stream) {
  const MemoryFile file(stream);
  {
    const cli::SecretText secret = cli::ReadPasswordFromDescriptor(file.Get());
    CheckRead(stream, secret, "the descriptor gives the first line as fxen defines it");
    CheckPosition(stream, secret, file);
  }
  file.Rewind();
  {
    const StandardInputFrom input(file);
    const cli::SecretText secret = cli::ReadPasswordFromFile(u"-");
    CheckRead(stream, secret, "standard input gives the first line as fxen defines it");
    CheckPosition(stream, secret, file);
  }
  // A path opens the file anew, from its start.
  const std::u16string path = *Utf8ToUtf16("/proc/self/fd/" + std::to_string(file.Get()));
  CheckRead(stream, cli::ReadPasswordFromFile(path), "a file gives the first line as fxen defines it");
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ferrox::fuzz::CheckStream(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
