#include "cli/arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iterator>

#include "build_config.h"
#include "cli/exit_status.h"
#include "cli/translate.h"

namespace ferrox::cli {
namespace {

struct Parsed {
  std::string passEnv;
  std::string passFile;
  int passFd = -1;
  bool defaultPassword = false;
  bool progress = false;
  bool noProgress = false;
  bool quiet = false;
  bool verbose = false;
  bool force = false;
  std::vector<std::string> files;
};

void AddCommonOptions(CLI::App& command, Parsed& parsed) {
  auto* env = command.add_option("--pass-env", parsed.passEnv, Translate("take the password from environment variable VAR"))
                  ->option_text("VAR");
  auto* file = command.add_option("--pass-file", parsed.passFile,
                                  Translate("take the password from the first line of PATH (\"-\": standard input)"))
                   ->option_text("PATH");
  auto* builtIn = command.add_flag("--default-password", parsed.defaultPassword,
                                   Translate("use the desktop program's built-in default password"));
  std::vector<CLI::Option*> sources{env, file, builtIn};
#ifndef _WIN32
  auto* fd = command.add_option("--pass-fd", parsed.passFd, Translate("read the password's first line from descriptor N"))
                 ->option_text("N")
                 ->check(CLI::NonNegativeNumber);
  sources.push_back(fd);
#endif
  for (CLI::Option* a : sources) {
    for (CLI::Option* b : sources) {
      if (a != b) a->excludes(b);
    }
  }
  auto* quiet = command.add_flag("-q,--quiet", parsed.quiet, Translate("print errors only"));
  auto* verbose = command.add_flag("-v,--verbose", parsed.verbose, Translate("print one line per finished file"));
  quiet->excludes(verbose);
  verbose->excludes(quiet);
  auto* progress = command.add_flag("--progress", parsed.progress, Translate("always show the progress line"));
  auto* noProgress = command.add_flag("--no-progress", parsed.noProgress, Translate("never show the progress line"));
  progress->excludes(noProgress);
  noProgress->excludes(progress);
  command.add_flag("-f,--force", parsed.force,
                   Translate("decrypt even when the decrypted start does not look like the file's type"));
  // Required, but checked once the words after "--" are added (see ParseCommandLine).
  command.add_option("FILE", parsed.files, Translate("the files; put \"--\" before names that start with \"-\""));
}

Options OptionsFrom(Command commandKind, const Parsed& parsed) {
  Options options;
  options.command = commandKind;
  options.files = parsed.files;
  options.quiet = parsed.quiet;
  options.verbose = parsed.verbose;
  options.force = parsed.force;
  if (parsed.progress) options.progress = ProgressMode::kAlways;
  if (parsed.noProgress) options.progress = ProgressMode::kNever;
  if (!parsed.passEnv.empty()) {
    options.password = {PasswordSourceKind::kEnvironment, parsed.passEnv, -1};
  } else if (!parsed.passFile.empty()) {
    options.password = {PasswordSourceKind::kFile, parsed.passFile, -1};
  } else if (parsed.passFd >= 0) {
    options.password = {PasswordSourceKind::kDescriptor, {}, parsed.passFd};
  } else if (parsed.defaultPassword) {
    options.password = {PasswordSourceKind::kBuiltInDefault, {}, -1};
  }
  return options;
}

ParsedCommandLine UsageError(const std::string& what) {
  ParsedCommandLine result;
  result.text = "fxen: " + what + "\n" + Translate("Try 'fxen --help'.") + "\n";
  result.textIsError = true;
  result.exitStatus = kExitUsage;
  return result;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CLI::App app{Translate("Encrypts and decrypts .fxen files in place, as the Ferrox desktop program does."), "fxen"};
  app.set_version_flag("--version", std::string("fxen ") + FERROX_VERSION_NARROW);
  app.require_subcommand(1, 1);
  // A path such as /tmp/a is a file name, never an option, on Windows as well.
  app.allow_windows_style_options(false);
  Parsed encryptArgs;
  Parsed decryptArgs;
  CLI::App* encrypt = app.add_subcommand("encrypt", Translate("FILE -> FILE.fxen, in place"));
  CLI::App* decrypt =
      app.add_subcommand("decrypt", Translate("FILE.fxen -> FILE (DECRYPT_FILE when another FILE is there), in place"));
  AddCommonOptions(*encrypt, encryptArgs);
  AddCommonOptions(*decrypt, decryptArgs);
  app.footer(Translate("Exit status: 0 all done; 1 some file failed; 2 usage; 3 password refused; 130 interrupted."));

  // Every word after the first "--" is a file. CLI11 is given only the words before it:
  // it drops a later "--" and refuses words after one that follows a file.
  const auto separator = std::find(arguments.begin(), arguments.end(), "--");
  std::vector<std::string> reversed(std::make_reverse_iterator(separator), arguments.rend());
  // A password source named by an empty word would not be what was asked for: CLI11 takes
  // "--pass-file=" as "--pass-file" and the next word as the path, and an empty variable
  // name would fall back to the prompt. Either is refused.
  for (auto word = arguments.begin(); word != separator; ++word) {
    // CLI11 reads what follows a dash inside a flag cluster ("-q-", "-q--x") as a word
    // of its own, which may become "--" and turn the options after it into file names.
    if (word->size() > 2 && (*word)[0] == '-' && (*word)[1] != '-' && word->find('-', 1) != std::string::npos) {
      return UsageError(Fill(Translate("not an option: {word}"), {{"word", *word}}));
    }
    for (const char* option : {"--pass-env", "--pass-file", "--pass-fd"}) {
      const bool emptyJoined = *word == std::string(option) + "=";
      const bool emptyNext = *word == option && word + 1 != separator && (word + 1)->empty();
      if (emptyJoined || emptyNext) {
        return UsageError(Fill(Translate("{option} needs a value that is not empty"), {{"option", option}}));
      }
    }
  }
  ParsedCommandLine result;
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.text = app.help();
    return result;
  } catch (const CLI::CallForAllHelp&) {
    result.text = app.help("", CLI::AppFormatMode::All);
    return result;
  } catch (const CLI::CallForVersion& e) {
    result.text = e.what();
    result.text += '\n';
    return result;
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }
  Options options = encrypt->parsed() ? OptionsFrom(Command::kEncrypt, encryptArgs)
                                       : OptionsFrom(Command::kDecrypt, decryptArgs);
  // CLI11 reads the rest of a flag cluster such as "-q--x" as a new word ("---x") that
  // may land among the files: a name nobody typed is refused.
  for (const std::string& file : options.files) {
    if (std::find(arguments.begin(), separator, file) == separator) {
      return UsageError(Fill(Translate("not a file name given on the command line: {name}"), {{"name", file}}));
    }
  }
  if (separator != arguments.end()) options.files.insert(options.files.end(), separator + 1, arguments.end());
  // CLI11's own words for the same refusal.
  if (options.files.empty()) return UsageError("FILE is required");
  result.options = std::move(options);
  return result;
}

}  // namespace ferrox::cli
