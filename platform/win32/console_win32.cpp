// The console tool's system calls on Windows: the console's wide input without echo,
// Ctrl-C through a control handler, wide paths throughout.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "cli/console.h"
#include "engine/secure_wipe.h"
#include "engine/utf8.h"
#include "platform/win32/full_path_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/unique_handle.h"

namespace ferrox::cli {
namespace {

using win32::FromWide;
using win32::UniqueHandle;
using win32::Wide;

// Set to 1 by the control handler on the handler's own thread and read through interlocked calls
// in InterruptRequested; nothing here clears it.
volatile LONG interruptRequested = 0;

// Follows the shell convention of 128 plus SIGINT's number, 2.
constexpr UINT kInterruptedExitCode = 130;

// While the prompt waits: the console input and the mode to give back to it. Not every
// console lets a read return on Ctrl-C, so the handler (on a thread of its own) puts the
// mode back itself and ends the process there.
HANDLE promptInput = nullptr;
// Guarded by promptLock together with promptInput; promptInput is non-null only while a
// ConsoleModeSaver exists.
DWORD promptSavedMode = 0;
SRWLOCK promptLock = SRWLOCK_INIT;

// Handles Ctrl-C, Ctrl-Break and console close; any other event returns FALSE, passing it to the
// next handler. With a prompt waiting, it restores the console mode and ends the process while
// still holding the lock. Otherwise it only records the interrupt and returns TRUE, so the default
// handler does not end the process.
BOOL WINAPI NoteInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  InterlockedExchange(&interruptRequested, 1);
  ::AcquireSRWLockExclusive(&promptLock);
  if (promptInput != nullptr) {
    ::SetConsoleMode(promptInput, promptSavedMode);
    WriteToError("\nfxen: interrupted\n");
    ::ExitProcess(kInterruptedExitCode);
  }
  ::ReleaseSRWLockExclusive(&promptLock);
  return TRUE;
}

// A piped line of more than this many bytes, or a typed line growing past this many UTF-16 units,
// is refused.
constexpr std::size_t kLongestLine = 64 * 1024;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

std::u16string WideOf(std::string_view utf8) {
  // Text that is not valid UTF-8 falls back to one UTF-16 unit per byte, so something is still
  // shown.
  return Utf8ToUtf16(utf8).value_or(std::u16string(utf8.begin(), utf8.end()));
}

void WriteTo(DWORD which, std::string_view utf8) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (IsConsole(handle)) {
    // The console shows UTF-16 whatever its code page.
    const std::u16string text = WideOf(utf8);
    DWORD written = 0;
    ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  // Files and pipes get the UTF-8 bytes unchanged; partial writes continue, and a failure or a
  // zero-byte write drops the rest.
  while (!utf8.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) || written == 0) return;
    utf8.remove_prefix(written);
  }
}

// Falls back to "error" when the system's text cannot be converted.
std::string ReasonOf(DWORD error) { return Utf16ToUtf8(win32::SystemErrorText(error)).value_or("error"); }

SecretText FailureOf(DWORD error) { return SecretText(SecretStatus::kFailed, ReasonOf(error)); }

// The first line of a byte stream, read one byte at a time so that nothing after it is
// taken from a shared standard input.
SecretText FirstLineOf(HANDLE handle) {
  std::string line;
  SecretText secret;
  for (;;) {
    char c;
    DWORD got = 0;
    if (!::ReadFile(handle, &c, 1, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE) break;  // the writer closed its end
      SecureWipe(line.data(), line.size());
      return FailureOf(error);
    }
    // A zero-byte read is end of file, so a last line without a newline still counts.
    if (got == 0 || c == '\n') break;
    // Checked before appending, so at most kLongestLine bytes are kept, and one more fails the
    // read.
    if (line.size() == kLongestLine) {
      SecureWipe(line.data(), line.size());
      return SecretText(SecretStatus::kFailed, "line too long");
    }
    line += c;
  }
  // Drops the carriage return of a CRLF line ending.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::optional<std::u16string> text = Utf8ToUtf16(line);
  // The UTF-8 copy is wiped as soon as it has been converted.
  SecureWipe(line.data(), line.size());
  if (!text) return SecretText(SecretStatus::kNotText);
  secret.status = SecretStatus::kRead;
  secret.text = std::move(*text);
  return secret;
}

class ConsoleModeSaver {
 public:
  // The input and its saved mode are published under the lock before the new mode takes effect, so
  // a Ctrl-C after the change finds the mode to restore. If GetConsoleMode fails, active_ stays
  // false and the mode is neither changed nor restored.
  ConsoleModeSaver(HANDLE input, DWORD mode) : input_(input) {
    active_ = ::GetConsoleMode(input_, &saved_) != 0;
    ::AcquireSRWLockExclusive(&promptLock);
    promptInput = input_;
    promptSavedMode = saved_;
    ::ReleaseSRWLockExclusive(&promptLock);
    active_ = active_ && ::SetConsoleMode(input_, mode) != 0;
  }
  // The handler's view is cleared under the lock first; if the handler holds the lock, it ends the
  // process before this goes further.
  ~ConsoleModeSaver() {
    ::AcquireSRWLockExclusive(&promptLock);
    promptInput = nullptr;
    ::ReleaseSRWLockExclusive(&promptLock);
    if (active_) ::SetConsoleMode(input_, saved_);
  }
  ConsoleModeSaver(const ConsoleModeSaver&) = delete;
  ConsoleModeSaver& operator=(const ConsoleModeSaver&) = delete;

 private:
  HANDLE input_;
  DWORD saved_ = 0;
  bool active_ = false;
};

}  // namespace

SecretText ReadPasswordFromTerminal(std::string_view promptUtf8) {
  const UniqueHandle input(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
  const UniqueHandle output(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
  // The console is opened by name rather than through the standard handles, so redirected input or
  // output makes no difference. Without a console, the result is kNoTerminal.
  if (!input || !output || !IsConsole(input.Get())) return SecretText(SecretStatus::kNoTerminal);
  const std::u16string prompt = WideOf(promptUtf8);
  std::u16string typed;
  SecretText secret;
  {
    // Line input, Ctrl-C to the handler, no echo; the saved mode comes back on every way out.
    const ConsoleModeSaver quiet(input.Get(), ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
    DWORD written = 0;
    ::WriteConsoleW(output.Get(), prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr);
    for (;;) {
      wchar_t buffer[64];
      DWORD got = 0;
      // Reads at most 64 UTF-16 units per call, so a longer line arrives in several pieces.
      const BOOL ok = ::ReadConsoleW(input.Get(), buffer, 64, &got, nullptr);
      // Checked before ok, because a read broken by Ctrl-C may fail or return nothing.
      if (InterruptRequested()) {
        secret.status = SecretStatus::kInterrupted;
        break;
      }
      if (!ok) {
        secret.reason = ReasonOf(::GetLastError());
        break;
      }
      const std::u16string chunk = FromWide(buffer, got);
      // The raw buffer is wiped right after it has been copied.
      SecureWipe(buffer, sizeof buffer);
      // Only text before the first CR or LF is kept; for "abc\r\n", end is 3 and typed gains
      // "abc".
      const std::size_t end = chunk.find_first_of(u"\r\n");
      typed += chunk.substr(0, end);
      // A zero-unit read also ends the line.
      if (end != std::u16string::npos || got == 0) {
        secret.status = SecretStatus::kRead;
        break;
      }
      // Checked after appending, so typed can pass kLongestLine by up to one chunk before the read
      // fails.
      if (typed.size() > kLongestLine) {
        secret.status = SecretStatus::kFailed;
        break;
      }
    }
    ::WriteConsoleW(output.Get(), L"\r\n", 2, &written, nullptr);
  }
  // The text is copied out only for a complete line; typed is wiped on every path.
  if (secret.status == SecretStatus::kRead) secret.text = typed;
  SecureWipe(typed);
  return secret;
}

SecretText ReadPasswordFromFile(const std::u16string& path) {
  // "-" means standard input, which FirstLineOf reads byte by byte.
  if (path == u"-") return FirstLineOf(::GetStdHandle(STD_INPUT_HANDLE));
  // FILE_SHARE_WRITE lets the file be read while another program has it open for writing.
  const UniqueHandle file(::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A path that cannot be converted gives an empty name in the message.
  if (!file) return SecretText(SecretStatus::kFailed, Utf16ToUtf8(path).value_or("") + ": " + ReasonOf(::GetLastError()));
  return FirstLineOf(file.Get());
}

// Always fails on Windows; the descriptor argument is ignored.
SecretText ReadPasswordFromDescriptor(int) {
  return SecretText(SecretStatus::kFailed, "file descriptors are a POSIX feature");
}

SecretText ReadPasswordFromEnvironment(const std::u16string& name) {
  // A size query comes first: with no buffer, the call returns the length needed, including the
  // terminating NUL.
  const DWORD length = ::GetEnvironmentVariableW(Wide(name), nullptr, 0);
  if (length == 0) {
    // Zero with ERROR_ENVVAR_NOT_FOUND means unset; zero with any other error gives kRead and sets
    // no text.
    return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? SecretText(SecretStatus::kUnset) : SecretText(SecretStatus::kRead);
  }
  std::vector<wchar_t> buffer(length);
  const DWORD copied = ::GetEnvironmentVariableW(Wide(name), buffer.data(), length);
  SecretText secret(SecretStatus::kRead);
  // On success, copied excludes the NUL and is below length. If the variable grew between the two
  // calls, copied is the larger size needed, and the text is left empty.
  secret.text = FromWide(buffer.data(), copied < length ? copied : 0);
  SecureWipe(buffer.data(), buffer.size() * sizeof(wchar_t));
  return secret;
}

bool ErrorStreamIsTerminal() { return IsConsole(::GetStdHandle(STD_ERROR_HANDLE)); }
void WriteToError(std::string_view utf8) { WriteTo(STD_ERROR_HANDLE, utf8); }
void WriteToOutput(std::string_view utf8) { WriteTo(STD_OUTPUT_HANDLE, utf8); }

void WatchForInterrupts() { ::SetConsoleCtrlHandler(NoteInterrupt, TRUE); }
// Exchanging 0 for 0 reads the flag atomically without changing it.
bool InterruptRequested() { return InterlockedCompareExchange(&interruptRequested, 0, 0) != 0; }

void ExitNow(int status) { ::ExitProcess(static_cast<UINT>(status)); }

PathFacts InspectPath(const std::u16string& path) {
  PathFacts facts;
  const DWORD attributes = ::GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    facts.error = static_cast<int>(::GetLastError());
    // Only not-found errors count as missing; denied access or a bad name gives kUnreachable, with
    // the error kept.
    facts.kind = facts.error == ERROR_FILE_NOT_FOUND || facts.error == ERROR_PATH_NOT_FOUND ? PathKind::kMissing
                                                                                           : PathKind::kUnreachable;
    return facts;
  }
  // A junction or a linked folder is refused as a folder, like any other.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.kind = PathKind::kDirectory;
    return facts;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    facts.kind = PathKind::kSymbolicLink;
    return facts;
  }
  // FILE_FLAG_OPEN_REPARSE_POINT opens the entry itself. Asking only for attributes, with full
  // sharing, conflicts with few other opens.
  const UniqueHandle file(::CreateFileW(Wide(path), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !::GetFileInformationByHandle(file.Get(), &information)) {
    facts.error = static_cast<int>(::GetLastError());
    facts.kind = PathKind::kUnreachable;
    return facts;
  }
  // Character devices and pipes do not report FILE_TYPE_DISK and come out as kOther.
  facts.kind = ::GetFileType(file.Get()) == FILE_TYPE_DISK ? PathKind::kRegularFile : PathKind::kOther;
  facts.linkCount = information.nNumberOfLinks;
  // Volume serial and 64-bit file index together name the file, for example "1234:5678"; two paths
  // with equal identity are the same file.
  facts.identity = std::to_string(information.dwVolumeSerialNumber) + ":" +
                   std::to_string((std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow);
  return facts;
}

int LastSystemError() { return static_cast<int>(::GetLastError()); }

std::string SystemErrorText(int error) {
  return Utf16ToUtf8(win32::SystemErrorText(static_cast<DWORD>(error))).value_or("error");
}

std::u16string AbsolutePath(const std::u16string& path) { return win32::FullPathName(path); }

std::string ProgramFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // A length equal to the buffer size means the name was cut short, so the buffer doubles and
    // the call repeats, up to 32768 units.
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      std::u16string path = FromWide(buffer.data(), length);
      // Cuts at the last separator, so "C:\tools\fxen.exe" gives "C:\tools"; a name without a
      // separator becomes empty.
      path.erase(path.find_last_of(u"\\/") == std::u16string::npos ? 0 : path.find_last_of(u"\\/"));
      return Utf16ToUtf8(path).value_or("");
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace ferrox::cli
