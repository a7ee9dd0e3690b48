#include "actions/batch_actions.h"

#include <cstddef>

#include "actions/action_messages.h"
#include "actions/naming.h"
#include "actions/password_check.h"
#include "engine/file_transform.h"
#include "engine/journal_messages.h"
#include "engine/journaled_transform.h"
#include "engine/messages.h"

namespace ferrox {
namespace {

// A file without one whole block would come out of the transform unchanged.
constexpr std::uint64_t kSmallestTransformableSize = 16;

enum class Action { kEncrypt, kDecrypt, kOpen };

struct ActionTraits {
  TransformDirection direction;
  const char16_t* caption;
  const char16_t* tooShortText;
  bool needsSuffix;
  bool opensAfterRename;
};

ActionTraits TraitsOf(Action action) {
  switch (action) {
    case Action::kEncrypt:
      return {TransformDirection::kEncrypt, messages::kEncryptCaption, messages::kTooShortToEncrypt, false, false};
    case Action::kDecrypt:
      return {TransformDirection::kDecrypt, messages::kDecryptCaption, messages::kTooShortToDecrypt, true, false};
    case Action::kOpen:
      break;
  }
  return {TransformDirection::kDecrypt, messages::kDecryptCaption, messages::kTooShortToDecrypt, true, true};
}

// The name an entry is to receive, and the message shown when it cannot receive it.
struct NewName {
  std::u16string name;
  const char16_t* renameFailedText;
};

NewName ChooseNewName(Action action, ActionPlatform& platform, const std::u16string& entry) {
  if (action == Action::kEncrypt) return {EncryptedName(entry), messages::kEncryptedRenameFailed};
  std::u16string plain = PlainName(entry);
  // The transform never changes a size, so comparing before it gives what comparing
  // after it would.
  if (platform.FileExists(plain) && FileSizeOf(platform, entry) != FileSizeOf(platform, plain)) {
    return {DuplicateName(plain, platform.FolderSeparators()), messages::kDuplicateRenameFailed};
  }
  return {std::move(plain), messages::kDecryptedRenameFailed};
}

void ReportRenameFailure(ActionWindow& window, const NewName& target) {
  window.ProcessPendingMessages();
  window.ShowMessage(target.renameFailedText);
  window.ProcessPendingMessages();
}

void StepBatchProgress(ActionWindow& window) {
  window.ProcessPendingMessages();
  window.SetBatchProgressPosition(window.BatchProgressPosition() + 1);
  window.ProcessPendingMessages();
}

// The transform and the rename under the file's journal. Work that an earlier run began
// is finished here; work that an earlier run finished up to the rename only has its
// journal removed (the file then bears a name this run did not choose, so Open does not
// hand it to the shell).
EntryOutcome TransformAndRenameUnderJournal(const ActionTraits& traits, ActionContext& context, const std::u16string& entry,
                                    const NewName& target) {
  ActionWindow& window = context.window;
  JournalStore& journals = *context.journals;
  switch (TransformWithJournal(entry, target.name, traits.direction, window, context.files, journals)) {
    case JournaledOutcome::kDone:
      break;
    case JournaledOutcome::kEndedEarlier:
      StepBatchProgress(window);
      return EntryOutcome::kRenamed;
    case JournaledOutcome::kTooShort:
      window.ShowMessage(traits.tooShortText + entry);
      return EntryOutcome::kFailed;
    case JournaledOutcome::kFailed:
      return EntryOutcome::kFailed;
  }
  if (context.platform.MoveWithoutReplace(entry, target.name)) {
    EndJournal(entry, journals);
    StepBatchProgress(window);
    if (traits.opensAfterRename) context.platform.ShellOpen(target.name);
    return EntryOutcome::kRenamed;
  }
  ReportRenameFailure(window, target);
  window.SetFileProgressPosition(0);
  window.ShowMessage((UndoWithJournal(entry, window, context.files, journals) ? messages::kLeftAsItWas
                                                                              : messages::kLeftUnfinished) +
                     entry);
  return EntryOutcome::kFailed;
}

EntryResult ProcessEntry(Action action, ActionContext& context, const std::u16string& entry) {
  const ActionTraits traits = TraitsOf(action);
  ActionWindow& window = context.window;
  ActionPlatform& platform = context.platform;
  if (traits.needsSuffix && !CarriesEncryptedSuffix(entry)) {
    // Passed over without a word, unless its encryption was cut short: then the user
    // learns which button finishes it.
    if (context.journals && UnfinishedDirection(entry, *context.journals) == TransformDirection::kEncrypt) {
      window.ShowMessage(messages::kJournalOtherDirectionEncrypt + entry);
      return {EntryOutcome::kFailed, {}};
    }
    return {EntryOutcome::kPassedOver, {}};
  }

  // A file's name has to tell its content: a file is only transformed when it can then
  // be renamed, and a file that cannot take part in the format is left as it is. A
  // missing file goes on to the transform, which reports it.
  const bool present = platform.FileExists(entry);
  if (present) {
    const std::optional<std::uint64_t> size = FileSizeOf(platform, entry);
    if (size && *size < kSmallestTransformableSize) {
      window.ShowMessage(traits.tooShortText + entry);
      return {EntryOutcome::kFailed, {}};
    }
  }
  const NewName target = ChooseNewName(action, platform, entry);
  if (present && platform.NameTaken(target.name)) {
    ReportRenameFailure(window, target);
    return {EntryOutcome::kFailed, target.name};
  }
  if (present && traits.direction == TransformDirection::kDecrypt &&
      !PasswordLooksRight(entry, window, context.files, context.journals)) {
    return {EntryOutcome::kFailed, target.name};
  }

  window.SetFileProgressPosition(0);
  if (context.journals) return {TransformAndRenameUnderJournal(traits, context, entry, target), target.name};
  switch (TransformFileInPlace(entry, traits.direction, window, context.files)) {
    case TransformOutcome::kDone:
      break;
    case TransformOutcome::kTooShort:  // shortened since the check above
      window.ShowMessage(traits.tooShortText + entry);
      return {EntryOutcome::kFailed, target.name};
    case TransformOutcome::kFailed:
      return {EntryOutcome::kFailed, target.name};
  }

  if (platform.MoveWithoutReplace(entry, target.name)) {
    StepBatchProgress(window);
    if (traits.opensAfterRename) platform.ShellOpen(target.name);
    return {EntryOutcome::kRenamed, target.name};
  }
  // The name was taken meanwhile, or the file system refused it. The round keys are
  // still those the file was just transformed with, so the undo restores it byte for
  // byte without asking for the password again, and says what became of it.
  ReportRenameFailure(window, target);
  RestoreFileInPlace(entry, traits.direction, window, context.files);
  return {EntryOutcome::kFailed, target.name};
}

void RunBatch(Action action, ActionContext& context) {
  ActionWindow& window = context.window;
  const std::size_t batchCount = window.EntryCount();
  if (batchCount == 0) return;
  window.EnterBusyMode();
  window.SetCaption(TraitsOf(action).caption);
  window.SetBatchProgressMaximum(static_cast<std::uint32_t>(batchCount));
  // Handlers run while messages are processed may append entries; they lie beyond the
  // batch count and wait for no one, since the window closes at the end.
  for (std::size_t index = 0; index < batchCount; ++index) ProcessEntry(action, context, window.Entry(index));
  window.CloseWindow();
}

}  // namespace

void ButtonCryptClick(ActionContext& context) { RunBatch(Action::kEncrypt, context); }
void ButtonDecryptClick(ActionContext& context) { RunBatch(Action::kDecrypt, context); }
void ButtonOpenClick(ActionContext& context) { RunBatch(Action::kOpen, context); }

EntryResult EncryptEntry(ActionContext& context, const std::u16string& entry) {
  return ProcessEntry(Action::kEncrypt, context, entry);
}
EntryResult DecryptEntry(ActionContext& context, const std::u16string& entry) {
  return ProcessEntry(Action::kDecrypt, context, entry);
}

std::optional<std::uint64_t> FileSizeOf(ActionPlatform& platform, const std::u16string& path) {
  return platform.ProbeSize(path);
}

}  // namespace ferrox
