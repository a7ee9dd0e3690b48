#pragma once
// What the console tool needs of the system: password input, the error stream, signals
// and facts about paths. Implemented in platform/posix and platform/win32.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/secure_wipe.h"

namespace ferrox::cli {

enum class SecretStatus {
  kRead,
  kNoTerminal,   // no terminal to ask on
  kInterrupted,  // Ctrl-C while asking
  kNotText,      // the bytes are not well-formed UTF-8
  kUnset,        // no such environment variable
  kFailed,       // the system refused; `reason` says why
};

// A password as the UTF-16 code units the desktop program would have; wiped on the way out.
struct SecretText {
  SecretStatus status = SecretStatus::kFailed;
  std::u16string text;
  std::string reason;

  SecretText() = default;
  SecretText(SecretStatus s, std::string why = {}) : status(s), reason(std::move(why)) {}
  SecretText(SecretText&& other) noexcept : status(other.status), text(std::move(other.text)), reason(other.reason) {
    SecureWipe(other.text);
  }
  SecretText& operator=(SecretText&&) = delete;
  SecretText(const SecretText&) = delete;
  ~SecretText() { SecureWipe(text); }
};

// Asks on the terminal (not standard input) with echo off; echo comes back on every
// way out, Ctrl-C included. Fails at once when there is no terminal.
SecretText ReadPasswordFromTerminal(std::string_view promptUtf8);
// The first line of a file ("-" for standard input), without its line end.
SecretText ReadPasswordFromFile(const std::u16string& path);
// The first line read from an open descriptor (POSIX only).
SecretText ReadPasswordFromDescriptor(int descriptor);
SecretText ReadPasswordFromEnvironment(const std::u16string& name);

bool ErrorStreamIsTerminal();
void WriteToError(std::string_view utf8);
void WriteToOutput(std::string_view utf8);

// Ends the process at once, without unwinding (threads and all), as a kill would.
[[noreturn]] void ExitNow(int status);

// From now on Ctrl-C and termination requests are noted instead of ending the process.
void WatchForInterrupts();
bool InterruptRequested();

enum class PathKind { kMissing, kRegularFile, kSymbolicLink, kDirectory, kOther, kUnreachable };

struct PathFacts {
  PathKind kind = PathKind::kUnreachable;
  std::uint64_t linkCount = 0;
  std::string identity;  // the same for two names of one file (device and file number)
  int error = 0;         // for kMissing and kUnreachable
};

// What bears the name itself: a final symbolic link is not followed.
PathFacts InspectPath(const std::u16string& path);

// The path made absolute against the current folder, so that a journal and the list of
// unfinished work name the file wherever the work is resumed from. The final name is
// kept as it is (a link there is not resolved); `path` itself when no full path can be
// made.
std::u16string AbsolutePath(const std::u16string& path);

// The system's code of the last failed call, and its words in the current locale.
int LastSystemError();
std::string SystemErrorText(int error);

// The folder the program was started from, for its message catalogs; empty if unknown.
std::string ProgramFolder();

}  // namespace ferrox::cli
