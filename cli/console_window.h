#pragma once
// The console tool's stand-in for the main window: the password it was given, the
// progress line for the bars, standard error for the message box, and a look at the
// interrupt flag where the window would process its messages. It also keeps the
// system's reason for the last failed file call, so that messages can name it.
#include <string>

#include "actions/action_platform.h"
#include "actions/action_window.h"
#include "cli/progress_line.h"
#include "engine/file_access.h"

namespace ferrox::cli {

enum class Verbosity { kQuiet, kNormal, kVerbose };

class ConsoleWindow : public ActionWindow {
 public:
  // With `journaled`, an interrupt ends the process at once: any moment of journaled
  // work is a safe point, and the same command finishes it.
  // With `force`, the question whether to decrypt a file whose decrypted start looks
  // wrong is answered Yes; otherwise No, and the password counts as refused.
  ConsoleWindow(std::u16string& password, bool showProgress, std::u16string_view folderSeparators, bool journaled,
                bool force)
      : password_(password),
        progress_(showProgress),
        folderSeparators_(folderSeparators),
        journaled_(journaled),
        force_(force) {}

  void BeginEntry(const std::u16string& entry, std::uint64_t size);
  void EndEntry();
  // A line of the tool's own, the progress line kept out of its way.
  void Say(const std::string& line);
  // The system's reason for a failed call (0: none) of the entry being worked on.
  void NoteSystemError(int error) { systemError_ = error; }
  // The entry bears its new name: its work has ended, and an interrupt waits for the next.
  void NoteRenamed() { renamed_ = true; }
  // A file's journal, or the look of its decrypted start, refused the password.
  bool PasswordRefused() const { return passwordRefused_; }

  std::u16string PasswordText() override { return password_; }
  void SetFileProgressMaximum(std::uint32_t maximum) override { progress_.SetMaximum(maximum); }
  void StepFileProgress(std::uint32_t steps) override { progress_.Step(steps); }
  void ShowMessage(const std::u16string& text) override;
  void ProcessPendingMessages() override;

  std::size_t EntryCount() override { return 0; }
  std::u16string Entry(std::size_t) override { return {}; }
  void SetFileProgressPosition(std::uint32_t) override { progress_.Reset(); }
  void SetBatchProgressMaximum(std::uint32_t) override {}
  std::uint32_t BatchProgressPosition() override { return 0; }
  void SetBatchProgressPosition(std::uint32_t) override {}
  void SetCaption(const std::u16string&) override {}
  void EnterBusyMode() override {}
  void CloseWindow() override {}
  bool AskYesNo(const std::u16string& text) override;

 private:
  std::u16string& password_;
  ProgressLine progress_;
  std::u16string_view folderSeparators_;
  std::u16string entry_;
  int systemError_ = 0;
  bool journaled_;
  bool force_;
  bool renamed_ = false;
  bool interruptNoted_ = false;
  bool passwordRefused_ = false;
};

// The file calls of the platform, noting the system's reason when one fails.
class NotingFileAccess : public FileAccess {
 public:
  NotingFileAccess(FileAccess& inner, ConsoleWindow& window) : inner_(inner), window_(window) {}
  std::unique_ptr<OpenedFile> OpenReadWrite(const std::u16string& path) override;

 private:
  FileAccess& inner_;
  ConsoleWindow& window_;
};

// The actions' platform calls, noting the system's reason when a rename fails.
class NotingActionPlatform : public ActionPlatform {
 public:
  NotingActionPlatform(ActionPlatform& inner, ConsoleWindow& window) : inner_(inner), window_(window) {}
  bool MoveWithoutReplace(const std::u16string& from, const std::u16string& to) override;
  bool FileExists(const std::u16string& path) override { return inner_.FileExists(path); }
  bool NameTaken(const std::u16string& path) override { return inner_.NameTaken(path); }
  std::optional<std::uint64_t> ProbeSize(const std::u16string& path) override { return inner_.ProbeSize(path); }
  void ShellOpen(const std::u16string& path) override { inner_.ShellOpen(path); }
  std::u16string_view FolderSeparators() override { return inner_.FolderSeparators(); }

 private:
  ActionPlatform& inner_;
  ConsoleWindow& window_;
};

}  // namespace ferrox::cli
