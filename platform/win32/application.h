#pragma once
// The application object's small pieces: its title, the simple message boxes, the
// processing of pending messages and the message loop.
#include <windows.h>

#include <functional>
#include <string>

namespace ferrox::win32 {

void SetApplicationTitle(const std::u16string& title);
const std::u16string& ApplicationTitle();

// Shows a modal message box and gives its result; stands where MessageBoxW stands so
// that tests can record the messages instead of showing them.
using MessageBoxFunction =
    std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)>;
// Puts `replacement` in place of the system's message box and gives back the one it
// replaces; an empty function restores the system's.
MessageBoxFunction ReplaceMessageBox(MessageBoxFunction replacement);

// The simple message box: the text, one OK button, the application title as caption.
// Returns when the user has closed it.
void ShowSimpleMessage(HWND owner, const std::u16string& text);
// A question with the buttons Yes and No, No the default, the application title as
// caption; true when the user answered Yes.
bool AskYesNo(HWND owner, const std::u16string& text);
// The standard error box: the text, an error icon, the application title as caption.
void ShowErrorMessage(const std::u16string& text);

// Dispatches every message waiting for this thread and returns when none is left. A
// WM_QUIT met on the way is posted again, so that the message loop still ends.
void ProcessPendingMessages();
// Runs until WM_QUIT; gives its exit code.
int RunMessageLoop();

}  // namespace ferrox::win32
