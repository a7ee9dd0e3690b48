/*
 * Carries out the start-up plan while the window is being created. FormCreate acts on the mode: it
 * removes or installs the shell keys and stops, stops silently, or lists the plan's path and sets
 * the states. Every mode that gets past the switch then lists unfinished work and only after that
 * accepts hand-offs. AnnounceUnfinishedWork shows the saved message once the window is shown, and
 * CopyData appends paths from later instances.
 */
#include "app/win32/startup_hooks.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "app/handoff_record.h"
#include "app/shell_registration.h"
#include "app/startup_texts.h"
#include "app/resume_plan.h"
#include "build_config.h"
#include "engine/key_state.h"
#include "platform/win32/application.h"
#include "platform/win32/file_access_win32.h"
#include "platform/win32/journal_store_win32.h"
#include "platform/win32/registry_win32.h"
#include "ui/win32/Unit1.h"

namespace ferrox::win32 {

void StopProgram() {
  // Wiped first because std::exit does not return. Objects on the caller's stack, such as a
  // registry layer, are not destroyed.
  WipeEngineState();
  // The orderly end: static destructors and exit handlers run, then the process ends.
  std::exit(0);
}

StartupHooks::StartupHooks(StartupPlan plan, std::u16string programPath)
    : plan_(std::move(plan)), programPath_(std::move(programPath)) {}

void StartupHooks::FormCreate(TFormFerrox& form) {
  ::DragAcceptFiles(form.Handle(), TRUE);
  const StartupPlan& plan = plan_;
  switch (plan.mode) {
    case StartupMode::kRemove: {
      RegistryWin32 registry;
      // Removal shows no message. StopProgram does not return, so this case never falls into the
      // next one.
      RemoveShellKeys(registry);
      StopProgram();
    }
    case StartupMode::kInstall: {
      RegistryWin32 registry;
      const InstallResult result = InstallShellKeys(registry, programPath_, FERROX_MAKER_ADDRESS);
      // Only a successful install stops here. A refusal goes on to the error box and then opens
      // the window.
      if (result.installed) {
        ShowSimpleMessage(nullptr, std::u16string(kInstalledMessage));
        StopProgram();
      }
      // The window opens with an empty list and its first states.
      ShowErrorMessage(InstallErrorText(result.errors));
      break;
    }
    case StartupMode::kStopSilently:
      // StopProgram does not return, so no break is needed before the next case.
      StopProgram();
    case StartupMode::kOpenWindow:
      // With no entry, the list stays empty but the plan's states are still applied.
      if (plan.entry) form.AppendEntry(*plan.entry);
      form.SetStates(plan.states);
      break;
  }
  // Reached by the open-window mode and by a failed install alike.
  ListUnfinishedWork(form);
  // Set last, so CopyData refuses every hand-off until the list and states are in place.
  acceptingHandOffs_ = true;
}

void StartupHooks::ListUnfinishedWork(TFormFerrox& form) {
  Win32JournalStore journals;
  Win32FileAccess files;
  std::vector<std::u16string> listed;
  // The current entries, including the plan's path, are passed so PlanResume adds no path twice.
  for (std::size_t index = 0; index < form.EntryCount(); ++index) listed.push_back(form.Entry(index));
  std::vector<InterruptedWork> work = FindInterruptedWork(journals, files);
  // A journal held open is the work of another instance that runs now, not work cut short.
  std::erase_if(work, [&](const InterruptedWork& item) {
    return journals.Open(item.path).state == FoundJournal::State::kUnreadable;
  });
  const ResumePlan resume = PlanResume(listed, work, form.States());
  for (const std::u16string& path : resume.newEntries) form.AppendEntry(path);
  // These are the form's current states, with the buttons the work needs enabled on top.
  form.SetStates(resume.states);
  // Kept rather than shown, so the message box appears only after the window is shown.
  unfinishedMessage_ = resume.message;
}

void StartupHooks::AnnounceUnfinishedWork(TFormFerrox& form) {
  if (unfinishedMessage_.empty()) return;
  // Taking the text clears it, so a second call shows nothing.
  form.ShowMessage(std::exchange(unfinishedMessage_, {}));
}

bool StartupHooks::CopyData(TFormFerrox& form, const void* data, std::size_t size) {
  // A false answer makes the sending instance open a window of its own.
  if (!acceptingHandOffs_ || form.IsBusy()) return false;
  const std::optional<std::u16string> path = ParseHandOffRecord(data, size);
  // A record that names no path is refused, and the list is left unchanged.
  if (!path) return false;
  form.AppendEntry(*path);
  return true;
}

}  // namespace ferrox::win32
