#pragma once
// The console tool's command line. No option takes a password: shells keep history and
// other users can read a process's arguments.
#include <optional>
#include <string>
#include <vector>

namespace ferrox::cli {

enum class Command { kEncrypt, kDecrypt };

enum class PasswordSourceKind { kTerminal, kEnvironment, kFile, kDescriptor, kBuiltInDefault };

struct PasswordSource {
  PasswordSourceKind kind = PasswordSourceKind::kTerminal;
  std::string name;    // the variable or the path
  int descriptor = -1;
};

enum class ProgressMode { kWhenTerminal, kAlways, kNever };

struct Options {
  Command command = Command::kEncrypt;
  std::vector<std::string> files;  // as given, UTF-8
  PasswordSource password;
  ProgressMode progress = ProgressMode::kWhenTerminal;
  bool quiet = false;
  bool verbose = false;
  bool force = false;  // decrypt even where the decrypted start looks wrong
};

// Either options to run with, or text to print and the exit status to end with.
struct ParsedCommandLine {
  std::optional<Options> options;
  std::string text;
  bool textIsError = false;
  int exitStatus = 0;
};

// `arguments` without the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace ferrox::cli
