#include "cli/fxen.h"

#include <set>

#include "actions/batch_actions.h"
#include "actions/naming.h"
#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/console_window.h"
#include "cli/exit_status.h"
#include "cli/password.h"
#include "cli/shared_messages.h"
#include "cli/translate.h"
#include "engine/journaled_transform.h"
#include "engine/key_state.h"
#include "engine/utf8.h"

namespace ferrox::cli {
namespace {

struct Candidate {
  std::u16string path;   // absolute, for the actions and the journal
  std::u16string shown;  // as given, for the messages
  std::uint64_t size = 0;
};

void SayError(const std::string& line) { WriteToError("fxen: " + line + "\n"); }

// The files that may go to the actions, each once. Links, folders and other special
// files are refused: renaming a link would leave the ciphertext under the plain name of
// the file it leads to.
std::vector<Candidate> VetFiles(const Options& options, ActionPlatform& platform, JournalStore* journals,
                                int& failures) {
  std::vector<Candidate> candidates;
  std::set<std::string> seen;
  for (const std::string& given : options.files) {
    const std::optional<std::u16string> path = Utf8ToUtf16(given);
    auto refuse = [&](const char* text, const std::string& reason = {}) {
      std::string line = Fill(Translate(text), {{"file", given}});
      if (!reason.empty()) line += ": " + reason;
      SayError(line);
      ++failures;
    };
    if (!path) {
      refuse(N_("{file}: the name is not valid UTF-8"));
      continue;
    }
    const std::u16string absolute = AbsolutePath(*path);
    const PathFacts facts = InspectPath(*path);
    switch (facts.kind) {
      case PathKind::kMissing:
        // Work killed between the rename and the end of its journal: the action cleans
        // up what is left of it.
        if (journals && UnfinishedDirection(absolute, *journals)) {
          // No identity to tell two names of it apart; its path does, with a line end no name has.
          if (seen.insert(PathText(absolute) + "\n").second) candidates.push_back({absolute, *path, 0});
          continue;
        }
        [[fallthrough]];
      case PathKind::kUnreachable:
        refuse(N_("{file}"), SystemErrorText(facts.error));
        continue;
      case PathKind::kSymbolicLink:
        refuse(N_("{file}: is a symbolic link; name the file it leads to"));
        continue;
      case PathKind::kDirectory:
        refuse(N_("{file}: is a folder"));
        continue;
      case PathKind::kOther:
        refuse(N_("{file}: is not a regular file"));
        continue;
      case PathKind::kRegularFile:
        break;
    }
    if (!seen.insert(facts.identity).second) continue;
    // A name without the suffix whose encryption was cut short goes on to the action,
    // which says how to finish that work.
    if (options.command == Command::kDecrypt && !CarriesEncryptedSuffix(*path) &&
        !(journals && UnfinishedDirection(absolute, *journals) == TransformDirection::kEncrypt)) {
      refuse(N_("{file}: the name does not end in .fxen"));
      continue;
    }
    if (options.command == Command::kEncrypt && CarriesEncryptedSuffix(*path) && !options.quiet) {
      // The desktop program's rule: encrypted once more, with a second suffix.
      SayError(Fill(Translate("{file}: warning: the name ends in .fxen already; it is encrypted once more"),
                    {{"file", given}}));
    }
    if (facts.linkCount > 1 && !options.quiet) {
      SayError(Fill(Translate("{file}: warning: the file has {count} names (hard links); the others will show the new "
                              "content under their old names"),
                    {{"file", given}, {"count", std::to_string(facts.linkCount)}}));
    }
    candidates.push_back({absolute, *path, platform.ProbeSize(*path).value_or(0)});
  }
  return candidates;
}

// The new name in the words the file was given in: its folder as given, its new last name.
std::u16string ShownNewName(const Candidate& candidate, const std::u16string& newName, std::u16string_view separators) {
  const std::size_t folderEnd = candidate.shown.find_last_of(separators);
  const std::size_t nameStart = newName.find_last_of(separators);
  return (folderEnd == std::u16string::npos ? std::u16string() : candidate.shown.substr(0, folderEnd + 1)) +
         (nameStart == std::u16string::npos ? newName : newName.substr(nameStart + 1));
}

std::string RemainingText(const std::vector<Candidate>& candidates, std::size_t from) {
  std::string list;
  for (std::size_t i = from; i < candidates.size(); ++i) {
    if (!list.empty()) list += ' ';
    list += PathText(candidates[i].shown);
  }
  return list;
}

}  // namespace

int RunFxen(const std::vector<std::string>& arguments, ActionPlatform& platform, FileAccess& files,
            JournalStore* journals) {
  UseMessageCatalogs();
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.options) {
    (parsed.textIsError ? WriteToError : WriteToOutput)(parsed.text);
    return parsed.exitStatus;
  }
  const Options& options = *parsed.options;
  WatchForInterrupts();

  int failures = 0;
  const std::vector<Candidate> candidates = VetFiles(options, platform, journals, failures);
  if (candidates.empty()) return failures == 0 ? kExitDone : kExitSomeFileFailed;

  PasswordOutcome password = ObtainPassword(options);
  if (!password.Obtained()) {
    SayError(password.error);
    return password.exitStatus;
  }

  const bool showProgress = options.progress == ProgressMode::kAlways ||
                            (options.progress == ProgressMode::kWhenTerminal && !options.quiet && ErrorStreamIsTerminal());
  ConsoleWindow window(password.secret.text, showProgress, platform.FolderSeparators(), journals != nullptr,
                       options.force);
  NotingActionPlatform notingPlatform(platform, window);
  NotingFileAccess notingFiles(files, window);
  ActionContext context{window, notingPlatform, notingFiles, journals};

  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (InterruptRequested()) {
      window.Say(Fill(Translate("interrupted; not processed: {files}"), {{"files", RemainingText(candidates, i)}}));
      WipeEngineState();
      return kExitInterrupted;
    }
    const Candidate& candidate = candidates[i];
    window.BeginEntry(candidate.shown, candidate.size);
    const EntryResult result = options.command == Command::kEncrypt ? EncryptEntry(context, candidate.path)
                                                                     : DecryptEntry(context, candidate.path);
    window.EndEntry();
    if (result.outcome != EntryOutcome::kRenamed) {
      ++failures;
    } else if (options.verbose) {
      const std::u16string name = ShownNewName(candidate, result.newName, platform.FolderSeparators());
      window.Say(Fill(Translate("{file} -> {name}"), {{"file", PathText(candidate.shown)}, {"name", PathText(name)}}));
    }
  }
  WipeEngineState();
  if (window.PasswordRefused()) return kExitPasswordRefused;
  return failures == 0 ? kExitDone : kExitSomeFileFailed;
}

}  // namespace ferrox::cli
