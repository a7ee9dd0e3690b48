/*
 * The engine's window and platform hooks are bridged to the console here. ConsoleWindow writes
 * messages and questions as lines on standard error and keeps the progress line out of their way.
 * The noting wrappers sit around file access and the rename. Each stores the system's error code
 * in the window right after a failed call, so the next ShowMessage can name the reason. BeginEntry
 * resets that code and the rename mark for each file. ProcessPendingMessages decides what an
 * interrupt does at that point.
 */
#include "cli/console_window.h"

#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/shared_messages.h"
#include "cli/translate.h"
#include "engine/journal_messages.h"
#include "engine/key_state.h"

namespace ferrox::cli {
namespace {

// The file calls of one opened file, noting the reason of each that fails.
class NotingOpenedFile : public OpenedFile {
 public:
  NotingOpenedFile(std::unique_ptr<OpenedFile> inner, ConsoleWindow& window)
      : inner_(std::move(inner)), window_(window) {}

  std::optional<std::uint64_t> Size() override { return Noted(inner_->Size()); }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override {
    return Noted(inner_->ReadAt(offset, buffer, length));
  }
  bool WriteAt(std::uint64_t offset, const std::uint8_t* buffer, std::size_t length) override {
    return Noted(inner_->WriteAt(offset, buffer, length));
  }
  bool Flush() override { return Noted(inner_->Flush()); }
  std::optional<FileIdentity> Identity() override { return inner_->Identity(); }
  bool Close() override { return Noted(inner_->Close()); }

 private:
  // This serves both std::optional and bool results, since both test false on failure.
  // LastSystemError is read straight after the inner call, before another system call can replace
  // it.
  template <typename Result>
  Result Noted(Result result) {
    if (!result) window_.NoteSystemError(LastSystemError());
    return result;
  }

  std::unique_ptr<OpenedFile> inner_;
  ConsoleWindow& window_;
};

// The last path component, for the progress line.
std::string DisplayName(const std::u16string& entry, std::u16string_view separators) {
  // For example, "docs/a.txt" with separators "/" gives "a.txt". An entry with no separator is
  // kept whole.
  const std::size_t cut = entry.find_last_of(separators);
  return PathText(cut == std::u16string::npos ? entry : entry.substr(cut + 1));
}

}  // namespace

void ConsoleWindow::BeginEntry(const std::u16string& entry, std::uint64_t size) {
  entry_ = entry;
  systemError_ = 0;
  renamed_ = false;
  progress_.Begin(DisplayName(entry, folderSeparators_), size);
}

void ConsoleWindow::EndEntry() { progress_.Finish(); }

void ConsoleWindow::Say(const std::string& line) {
  progress_.Clear();
  WriteToError("fxen: " + line + "\n");
}

void ConsoleWindow::ShowMessage(const std::u16string& text) {
  // A message that starts with the journal's wrong-password text sets the flag that
  // PasswordRefused reports.
  if (std::u16string_view(text).starts_with(messages::kJournalWrongPassword)) passwordRefused_ = true;
  Say(ConsoleTextOf(text, {entry_, folderSeparators_, systemError_}));
}

bool ConsoleWindow::AskYesNo(const std::u16string& text) {
  // A question passes 0 as the error, so an earlier failed call is not named in it.
  const std::string question = ConsoleTextOf(text, {entry_, folderSeparators_, 0});
  if (force_) {
    Say(question + Translate("; decrypting it anyway (--force)"));
    return true;
  }
  // Declining counts the same as a refused password.
  passwordRefused_ = true;
  Say(question + Translate("; not decrypted (--force decrypts it anyway)"));
  return false;
}

void ConsoleWindow::ProcessPendingMessages() {
  // After the rename there is no journal left to finish from; the run stops before the
  // next file instead.
  if (interruptNoted_ || renamed_ || !InterruptRequested()) return;
  interruptNoted_ = true;
  if (journaled_) {
    Say(Fill(Translate("interrupted; {file} keeps its journal: run the same command again to finish"),
             {{"file", PathText(entry_)}}));
    // ExitNow does not unwind, so no destructor would clear the key material. The engine state is
    // wiped here first.
    WipeEngineState();
    ExitNow(kExitInterrupted);
  }
  Say(Fill(Translate("interrupted; finishing {file} first"), {{"file", PathText(entry_)}}));
}

std::unique_ptr<OpenedFile> NotingFileAccess::OpenReadWrite(const std::u16string& path) {
  std::unique_ptr<OpenedFile> file = inner_.OpenReadWrite(path);
  if (!file) {
    // The open failed, so its reason is noted and no wrapper is made.
    window_.NoteSystemError(LastSystemError());
    return nullptr;
  }
  return std::make_unique<NotingOpenedFile>(std::move(file), window_);
}

bool NotingActionPlatform::MoveWithoutReplace(const std::u16string& from, const std::u16string& to) {
  if (inner_.MoveWithoutReplace(from, to)) {
    window_.NoteRenamed();
    return true;
  }
  // Only a failed rename notes an error. A successful one marks the entry renamed, so later
  // interrupts wait for the next file.
  window_.NoteSystemError(LastSystemError());
  return false;
}

}  // namespace ferrox::cli
