// The console tool's system calls on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include <climits>
#include <string>
#include <vector>

#include "cli/console.h"
#include "engine/secure_wipe.h"
#include "engine/utf8.h"

namespace ferrox::cli {
namespace {

volatile sig_atomic_t interruptRequested = 0;

void NoteInterrupt(int) { interruptRequested = 1; }

constexpr int kInterruptCheckMs = 100;

// A password is one line; anything longer than this is not a line someone typed.
constexpr std::size_t kLongestLine = 64 * 1024;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Bytes are wiped whatever way they leave.
struct WipedBytes {
  std::string bytes;
  ~WipedBytes() { SecureWipe(bytes.data(), bytes.size()); }
};

// Reads up to the first newline, one byte at a time so that nothing after the line is
// taken from a shared descriptor. Stops early, with kInterrupted, on a noted interrupt.
SecretStatus ReadLine(int fd, WipedBytes& line, int& error) {
  line.bytes.reserve(256);
  for (;;) {
    // A signal that lands between the check and a blocking read would not interrupt
    // it; waiting in short polls bounds how long such a Ctrl-C goes unnoticed.
    if (interruptRequested) return SecretStatus::kInterrupted;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, kInterruptCheckMs);
    if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
    char c;
    const ssize_t got = ::read(fd, &c, 1);
    if (got < 0) {
      if (errno == EINTR) {
        if (interruptRequested) return SecretStatus::kInterrupted;
        continue;
      }
      error = errno;
      return SecretStatus::kFailed;
    }
    if (got == 0 || c == '\n') break;
    if (line.bytes.size() == kLongestLine) {
      error = EMSGSIZE;
      return SecretStatus::kFailed;
    }
    line.bytes += c;
  }
  if (!line.bytes.empty() && line.bytes.back() == '\r') line.bytes.pop_back();
  return SecretStatus::kRead;
}

SecretText Decoded(SecretStatus status, WipedBytes& line, int error) {
  if (status != SecretStatus::kRead) return SecretText(status, error != 0 ? ::strerror(error) : std::string());
  std::optional<std::u16string> text = Utf8ToUtf16(line.bytes);
  if (!text) return SecretText(SecretStatus::kNotText);
  SecretText secret(SecretStatus::kRead);
  secret.text = std::move(*text);
  SecureWipe(*text);
  return secret;
}

SecretText FirstLineOf(int fd) {
  WipedBytes line;
  int error = 0;
  const SecretStatus status = ReadLine(fd, line, error);
  return Decoded(status, line, error);
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Echo off for as long as the object lives, and the terminal's settings back after.
// What was typed before echo went off is dropped (it was typed before the prompt);
// what is typed after the line stays for whoever reads next.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

SecretText ReadPasswordFromTerminal(std::string_view promptUtf8) {
  const Descriptor terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (terminal.Get() < 0) return SecretText(SecretStatus::kNoTerminal);
  WipedBytes line;
  int error = 0;
  SecretStatus status;
  {
    // The interrupt handler only notes Ctrl-C; the read then returns, and the settings
    // are put back here before anything else happens.
    const EchoOff echoOff(terminal.Get());
    WriteAll(terminal.Get(), promptUtf8);
    status = ReadLine(terminal.Get(), line, error);
  }
  if (status == SecretStatus::kInterrupted) WriteAll(terminal.Get(), "\n");
  return Decoded(status, line, error);
}

SecretText ReadPasswordFromFile(const std::u16string& path) {
  if (path == u"-") return FirstLineOf(STDIN_FILENO);
  const std::optional<std::string> name = Utf16ToUtf8(path);
  if (!name) return SecretText(SecretStatus::kFailed, ::strerror(EINVAL));
  const Descriptor file(::open(name->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) return SecretText(SecretStatus::kFailed, *name + ": " + ::strerror(errno));
  return FirstLineOf(file.Get());
}

SecretText ReadPasswordFromDescriptor(int descriptor) {
  if (::fcntl(descriptor, F_GETFD) < 0) return SecretText(SecretStatus::kFailed, ::strerror(errno));
  return FirstLineOf(descriptor);
}

SecretText ReadPasswordFromEnvironment(const std::u16string& name) {
  const std::optional<std::string> variable = Utf16ToUtf8(name);
  const char* value = variable ? ::getenv(variable->c_str()) : nullptr;
  if (value == nullptr) return SecretText(SecretStatus::kUnset);
  WipedBytes bytes{value};
  std::optional<std::u16string> text = Utf8ToUtf16(bytes.bytes);
  if (!text) return SecretText(SecretStatus::kNotText);
  SecretText secret(SecretStatus::kRead);
  secret.text = std::move(*text);
  return secret;
}

bool ErrorStreamIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }
void WriteToError(std::string_view utf8) { WriteAll(STDERR_FILENO, utf8); }
void WriteToOutput(std::string_view utf8) { WriteAll(STDOUT_FILENO, utf8); }

void WatchForInterrupts() {
  struct sigaction action {};
  action.sa_handler = NoteInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read from the terminal has to return so that echo comes back.
  action.sa_flags = 0;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  // A reader of standard error that goes away (`fxen ... 2>&1 | head -1`) must not end
  // the process in the middle of a file; the write just fails.
  ::signal(SIGPIPE, SIG_IGN);
}

bool InterruptRequested() { return interruptRequested != 0; }

void ExitNow(int status) { ::_exit(status); }

PathFacts InspectPath(const std::u16string& path) {
  PathFacts facts;
  const std::optional<std::string> name = Utf16ToUtf8(path);
  struct stat status {};
  if (!name) {
    facts.error = EINVAL;
    return facts;
  }
  if (::lstat(name->c_str(), &status) != 0) {
    facts.error = errno;
    facts.kind = errno == ENOENT ? PathKind::kMissing : PathKind::kUnreachable;
    return facts;
  }
  if (S_ISLNK(status.st_mode)) {
    facts.kind = PathKind::kSymbolicLink;
  } else if (S_ISDIR(status.st_mode)) {
    facts.kind = PathKind::kDirectory;
  } else if (S_ISREG(status.st_mode)) {
    facts.kind = PathKind::kRegularFile;
  } else {
    facts.kind = PathKind::kOther;
  }
  facts.linkCount = static_cast<std::uint64_t>(status.st_nlink);
  facts.identity = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  return facts;
}

std::u16string AbsolutePath(const std::u16string& path) {
  if (path.starts_with(u'/')) return path;
  std::vector<char> buffer(PATH_MAX + 1);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return path;
    buffer.resize(buffer.size() * 2);
  }
  std::optional<std::u16string> folder = Utf8ToUtf16(buffer.data());
  if (!folder) return path;
  if (!folder->ends_with(u'/')) *folder += u'/';
  // A leading "./" is dropped; ".." is kept, since the folder before it may be a link.
  std::u16string_view rest(path);
  while (rest.starts_with(u"./")) {
    rest.remove_prefix(2);
    while (rest.starts_with(u'/')) rest.remove_prefix(1);
  }
  return *folder + std::u16string(rest);
}

int LastSystemError() { return errno; }
std::string SystemErrorText(int error) { return ::strerror(error); }

std::string ProgramFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
#if defined(__APPLE__)
  auto size = static_cast<uint32_t>(buffer.size());
  if (::_NSGetExecutablePath(buffer.data(), &size) != 0) return {};
  std::string path(buffer.data());
#else
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  std::string path(buffer.data(), static_cast<std::size_t>(length));
#endif
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace ferrox::cli
