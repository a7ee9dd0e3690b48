/*
 * Provides the timed passes of the comparisons. Each returns steady-clock seconds and throws on
 * failure, so a failed pass never yields a time. File passes work through raw descriptors held by
 * Descriptor. Command passes spawn a program found on the PATH, then check its exit status and the
 * size of its output. The kernel pass and the one-block pass derive round keys from IdleHost's
 * password with PrepareKey and then ExpandKey. CommandOnPath and ReadWholeFile are setup helpers
 * and run outside any timing.
 */
#include "bench/file_measurements.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <vector>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "engine/file_transform.h"
#include "engine/key_state.h"
#include "platform/posix/file_access_posix.h"

// The environment handed to spawned commands, so fxen sees FERROX_BENCH_PASSWORD.
extern char** environ;

namespace ferrox::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// An open(2) descriptor, closed on every way out.
class Descriptor {
 public:
  Descriptor(const std::filesystem::path& file, int flags) : fd_(::open(file.c_str(), flags)) {
    // Throwing from the constructor means the destructor never runs, so no failed descriptor is
    // closed.
    if (fd_ < 0) throw std::runtime_error("cannot open " + file.string());
  }
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

RoundKeyTable BenchKeys() {
  // PrepareKey, then ExpandKey, the same order as in the one-block pass; the result is RoundKeys
  // returned by value.
  PrepareKey(IdleHost().PasswordText());
  ExpandKey();
  return RoundKeys;
}

// Runs a command found on the PATH and waits for it; throws unless it exits with 0.
double TimeCommand(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  // The pointers point into the strings of `arguments`, held by value here, so they stay valid
  // through the spawn.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The span covers starting the process, its whole run and the wait.
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + arguments[0]);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) throw std::runtime_error("lost the process of " + arguments[0]);
  const double seconds = SecondsSince(start);
  // A command killed by a signal counts as failed, just as a non-zero exit does.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments[0] + " failed");
  return seconds;
}

void CheckAndRemoveOutput(const std::filesystem::path& file, const std::filesystem::path& output, const char* what) {
  const bool sameSize = std::filesystem::exists(output) &&
                        std::filesystem::file_size(output) == std::filesystem::file_size(file);
  // The output is removed before the size check can throw, so a failed pass leaves no file behind.
  std::filesystem::remove(output);
  if (!sameSize) throw std::runtime_error(std::string(what) + " wrote no output of the file's size");
}

}  // namespace

double TimeFileTransform(const std::filesystem::path& file) {
  const std::u16string name = ToUtf16(file.string());
  IdleHost host;
  posix::PosixFileAccess files;
  // No flush inside the span: the time ends when TransformFileInPlace returns.
  const Clock::time_point start = Clock::now();
  const TransformOutcome outcome =
      TransformFileInPlace(name, TransformDirection::kEncrypt, host, files);
  const double seconds = SecondsSince(start);
  if (outcome != TransformOutcome::kDone || host.messages != 0) throw std::runtime_error("the transform failed");
  return seconds;
}

double TimeReadAndWriteBack(const std::filesystem::path& file) {
  std::vector<std::uint8_t> buffer(kMiB);
  const Clock::time_point start = Clock::now();
  // Opening the file lies inside the timed span.
  const Descriptor fd(file, O_RDWR);
  for (off_t offset = 0;; offset += static_cast<off_t>(buffer.size())) {
    const ssize_t read = ::pread(fd.Get(), buffer.data(), buffer.size(), offset);
    if (read < 0) throw std::runtime_error("read failed");
    // A read of zero bytes is the end of the file and ends the loop.
    if (read == 0) break;
    if (::pwrite(fd.Get(), buffer.data(), static_cast<std::size_t>(read), offset) != read) {
      throw std::runtime_error("write failed");
    }
  }
  return SecondsSince(start);
}

double TimeOpensslCommand(const std::filesystem::path& file, const std::filesystem::path& output) {
  const double seconds = TimeCommand({"openssl", "enc", "-aes-128-ecb", "-nopad", "-K",
                                      "000102030405060708090a0b0c0d0e0f", "-in", file.string(), "-out",
                                      output.string()});
  CheckAndRemoveOutput(file, output, "openssl");
  return seconds;
}

double TimeFxenCommand(const std::filesystem::path& fxen, const std::filesystem::path& file) {
  ::setenv("FERROX_BENCH_PASSWORD", "bench password", 1);
  const double seconds = TimeCommand({fxen.string(), "encrypt", "-q", "--pass-env", "FERROX_BENCH_PASSWORD", "--",
                                      file.string()});
  // Back under its own name for the next pass (untimed).
  std::filesystem::rename(file.string() + ".fxen", file);
  return seconds;
}

std::string MakeAgeRecipient(const std::filesystem::path& identityFile) {
  // Starts from no identity file, so the public key read below comes from this run of age-keygen.
  std::filesystem::remove(identityFile);
  if (std::system(("age-keygen -o '" + identityFile.string() + "' 2>/dev/null").c_str()) != 0) {
    throw std::runtime_error("age-keygen failed");
  }
  std::ifstream identity(identityFile);
  for (std::string line; std::getline(identity, line);) {
    const std::string marker = "# public key: ";
    // The recipient is whatever follows the marker on its comment line.
    if (line.rfind(marker, 0) == 0) return line.substr(marker.size());
  }
  throw std::runtime_error("age-keygen wrote no public key");
}

double TimeAgeCommand(const std::string& recipient, const std::filesystem::path& file,
                      const std::filesystem::path& output) {
  const double seconds = TimeCommand({"age", "-r", recipient, "-o", output.string(), file.string()});
  // age adds its header and a tag per 64 KiB chunk, so its output is a little larger.
  const bool written = std::filesystem::exists(output) &&
                       std::filesystem::file_size(output) > std::filesystem::file_size(file);
  std::filesystem::remove(output);
  if (!written) throw std::runtime_error("age wrote no output");
  return seconds;
}

double TimeKernel(const BlockKernel& kernel, std::vector<std::uint8_t>& bytes) {
  // The key setup runs before the clock starts, so only the kernel is timed. Only whole blocks are
  // encrypted: bytes.size() / kBlockSize.
  const RoundKeyTable keys = BenchKeys();
  const Clock::time_point start = Clock::now();
  kernel.encrypt(keys, bytes.data(), bytes.size() / kBlockSize);
  return SecondsSince(start);
}

double TimeOneBlockPerCall(const std::filesystem::path& file, std::size_t bytes) {
  IdleHost host;
  const Clock::time_point start = Clock::now();
  const Descriptor fd(file, O_RDWR);
  // Key setup and the host calls lie inside the span, so every per-block host call is part of the
  // cost.
  PrepareKey(host.PasswordText());
  ExpandKey();
  host.SetFileProgressMaximum(static_cast<std::uint32_t>(bytes / kBlockSize));
  std::uint8_t block[kBlockSize];
  // The read moves the position past the block, the seek goes back to the block's start, and the
  // write leaves the position at the next block. At offset 32: read 32 to 47, seek to 32, write 32
  // to 47, position 48.
  for (std::size_t offset = 0; offset + kBlockSize <= bytes; offset += kBlockSize) {
    host.ProcessPendingMessages();
    host.StepFileProgress(1);
    host.ProcessPendingMessages();
    if (::read(fd.Get(), block, kBlockSize) != static_cast<ssize_t>(kBlockSize)) host.ShowMessage(u"read");
    EncryptBlock(block);
    ::lseek(fd.Get(), static_cast<off_t>(offset), SEEK_SET);
    if (::write(fd.Get(), block, kBlockSize) != static_cast<ssize_t>(kBlockSize)) host.ShowMessage(u"write");
  }
  const double seconds = SecondsSince(start);
  // Failed reads and writes are only counted while the clock runs; the throw comes after timing.
  if (host.messages != 0) throw std::runtime_error("a read or write of the one-block pattern failed");
  return seconds;
}

bool CommandOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  // An unset PATH gives an empty list and false. Empty entries are skipped rather than taken as
  // the current folder.
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && ::access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file) {
  // The buffer is sized before reading; short reads continue from where they stopped, and a read
  // of zero bytes before the buffer is full throws.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::filesystem::file_size(file)));
  const Descriptor fd(file, O_RDONLY);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t read = ::pread(fd.Get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (read <= 0) throw std::runtime_error("cannot read " + file.string());
    done += static_cast<std::size_t>(read);
  }
  return bytes;
}

}  // namespace ferrox::bench
