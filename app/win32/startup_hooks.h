#pragma once
// What start-up does inside the main window: FormCreate carries out the plan made from
// the command line (install, remove, stop, or list one path and set the buttons), and
// CopyData takes a path handed over by a later instance.
#include <cstddef>
#include <string>

#include "app/startup_mode.h"
#include "ui/win32/form_hooks.h"

namespace ferrox::win32 {

// Unfinished work of earlier runs joins the list in every mode that opens the window.
class StartupHooks final : public FormHooks {
 public:
  StartupHooks(StartupPlan plan, std::u16string programPath);

  void FormCreate(TFormFerrox& form) override;
  // Appends the path only while the window has opened and no action has started, and
  // only a record that names a path; otherwise refuses, and the sender starts with a
  // window of its own.
  bool CopyData(TFormFerrox& form, const void* data, std::size_t size) override;
  // Once the window is shown: tells of the work an earlier run left unfinished (listed by
  // FormCreate), in one message box, and returns when the user has closed it.
  void AnnounceUnfinishedWork(TFormFerrox& form);

 private:
  // Puts the per-user list's files into the list and enables their buttons.
  void ListUnfinishedWork(TFormFerrox& form);

  StartupPlan plan_;
  std::u16string programPath_;
  // Set once FormCreate has decided that the window opens: before that the window may
  // yet stop, and a path taken then would be lost.
  bool acceptingHandOffs_ = false;
  std::u16string unfinishedMessage_;
};

// Ends the program from anywhere with exit code 0, the engine's secrets wiped first.
[[noreturn]] void StopProgram();

}  // namespace ferrox::win32
