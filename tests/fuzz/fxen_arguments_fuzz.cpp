// fxen's command line: any words in any order, as a script or a user may give them.
// Each NUL byte of the input ends one argument.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "tests/fuzz/fuzz_support.h"

namespace ferrox::fuzz {
namespace {

using Arguments = std::vector<std::string>;

// The arguments before the first "--" (all of them when there is none).
Arguments BeforeSeparator(const Arguments& arguments) {
  // For {"encrypt", "--", "--quiet"} this gives {"encrypt"}, so a word after the separator never
  // counts as an option below.
  return {arguments.begin(), std::find(arguments.begin(), arguments.end(), "--")};
}

// Only a whole word matches, so "--quiet=1" is not "--quiet".
bool Given(const Arguments& options, std::string_view option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

// A word that may carry the short flag, alone or among others ("-qf").
bool MaybeFlagged(const Arguments& options, char shortName) {
  // The match is loose: any word of two or more characters that starts with a single dash and
  // holds the letter anywhere. It is used only to excuse a flag that is set without its long form,
  // so matching too much can only weaken a check, never make it fail.
  return std::any_of(options.begin(), options.end(), [shortName](const std::string& a) {
    return a.size() > 1 && a[0] == '-' && a[1] != '-' && a.find(shortName) != std::string::npos;
  });
}

// `option VALUE` or `option=VALUE` among the options.
bool GivenWithValue(const Arguments& options, const std::string& option, const std::string& value) {
  // Both spellings match. For "--pass-fd" with value "3", either "--pass-fd=3" or "--pass-fd"
  // followed by "3" is enough; a trailing option with no word after it matches nothing.
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i] == option + "=" + value) return true;
    if (options[i] == option && i + 1 < options.size() && options[i + 1] == value) return true;
  }
  return false;
}

// The caller passes only the words before "--", so a password option written after the separator
// cannot account for the source.
void CheckSource(const cli::PasswordSource& source, const Arguments& options) {
  using cli::PasswordSourceKind;
  // Every kind must be traced back to the words that asked for it; only kTerminal needs no option,
  // and it must name nothing and carry descriptor -1.
  switch (source.kind) {
    case PasswordSourceKind::kEnvironment:
      Require(!source.name.empty() && GivenWithValue(options, "--pass-env", source.name),
              "the variable is the one named after --pass-env");
      break;
    case PasswordSourceKind::kFile:
      Require(!source.name.empty() && GivenWithValue(options, "--pass-file", source.name),
              "the path is the one named after --pass-file");
      break;
    case PasswordSourceKind::kDescriptor:
      // The descriptor is compared in the form std::to_string gives it, and it must not be
      // negative.
      Require(source.descriptor >= 0 && source.name.empty() &&
                  GivenWithValue(options, "--pass-fd", std::to_string(source.descriptor)),
              "the descriptor is the number given after --pass-fd");
      break;
    case PasswordSourceKind::kBuiltInDefault:
      Require(source.name.empty() && Given(options, "--default-password"), "the built-in password was asked for");
      break;
    case PasswordSourceKind::kTerminal:
      Require(source.name.empty() && source.descriptor == -1, "asking on the terminal names nothing");
      break;
  }
}

void CheckParse(const Arguments& arguments) {
  using namespace cli;
  // The parse gives either options to run with or text to print, never both, as the checks on each
  // branch require.
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.options) {
    Require(!parsed.text.empty(), "without options to run with there is text to print");
    Require(parsed.exitStatus == (parsed.textIsError ? kExitUsage : kExitDone),
            "help and version end with 0, a usage error with status 2");
    if (parsed.textIsError) Require(parsed.text.starts_with("fxen: "), "a usage error names the program");
    return;
  }
  const Options& options = *parsed.options;
  // All the option checks below look only at this prefix.
  const Arguments before = BeforeSeparator(arguments);
  Require(parsed.text.empty() && !parsed.textIsError && parsed.exitStatus == kExitDone,
          "options to run with come alone");
  Require(!options.files.empty(), "at least one file is named");
  Require(!(options.quiet && options.verbose), "quiet and verbose exclude each other");
  Require(Given(before, options.command == Command::kEncrypt ? "encrypt" : "decrypt"), "the command was given");
  // The check fails when the flag is set with no trace of it on the line, or when "--quiet" is
  // given and the flag is still unset.
  Require((options.quiet == Given(before, "--quiet")) || (options.quiet && MaybeFlagged(before, 'q')),
          "quiet only when asked for, and always when asked for in full");
  Require((options.verbose == Given(before, "--verbose")) || (options.verbose && MaybeFlagged(before, 'v')),
          "verbose only when asked for, and always when asked for in full");
  Require((options.force == Given(before, "--force")) || (options.force && MaybeFlagged(before, 'f')),
          "force only when asked for, and always when asked for in full");
  // Neither word given must mean neither kAlways nor kNever; giving both words cannot pass this
  // check.
  Require((options.progress == ProgressMode::kAlways) == Given(before, "--progress") &&
              (options.progress == ProgressMode::kNever) == Given(before, "--no-progress"),
          "the progress line as asked for");
  // The files are checked for membership only, so a file named twice on the line passes.
  for (const std::string& file : options.files) {
    Require(std::find(arguments.begin(), arguments.end(), file) != arguments.end(), "every file was given as such");
  }
  // After "--" every word is a file, whatever it looks like, in the order given.
  const std::size_t afterSeparator = arguments.size() - std::min(arguments.size(), before.size() + 1);
  Require(options.files.size() >= afterSeparator &&
              std::equal(arguments.end() - static_cast<std::ptrdiff_t>(afterSeparator), arguments.end(),
                         options.files.end() - static_cast<std::ptrdiff_t>(afterSeparator)),
          "everything after -- is a file operand");
  // The command line only ever says where the password is, never what it is.
  CheckSource(options.password, before);
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  // Empty input gives no arguments at all. Otherwise "a\0b" gives {"a", "b"}, and a trailing NUL
  // adds a final empty argument.
  if (size > 0) arguments.emplace_back();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      // back() always exists here, because a nonempty input started the first argument above.
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  ferrox::fuzz::CheckParse(arguments);
  return 0;
}
