#pragma once
// Unit1: the program's one window, FormFerrox of class TFormFerrox, with its controls
// and every event and message handler of the program.
#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "actions/action_window.h"
#include "actions/batch_actions.h"
#include "ui/control_states.h"
#include "ui/win32/form_hooks.h"

namespace ferrox {

// The window class name; a later instance finds the running window by it.
inline constexpr wchar_t kMainWindowClassName[] = L"Ferrox.TFormFerrox";

class TFormFerrox : public ActionWindow {
 public:
  // The batch action behind a button. The window runs the real actions; tests may put
  // doubles in their place to see which button a key press clicked.
  using ButtonAction = void (*)(ActionContext& context);
  struct ButtonActions {
    ButtonAction crypt = &::ferrox::ButtonCryptClick;
    ButtonAction decrypt = &::ferrox::ButtonDecryptClick;
    ButtonAction open = &::ferrox::ButtonOpenClick;
  };

  // `hooks` may be null (no creation handler, hand-offs refused); it must outlive the
  // window. The constructor makes this object FormFerrox.
  TFormFerrox(HINSTANCE instance, FormHooks* hooks);
  ~TFormFerrox() override;
  TFormFerrox(const TFormFerrox&) = delete;
  TFormFerrox& operator=(const TFormFerrox&) = delete;

  // Creates the window and its controls without showing it. The hooks' FormCreate runs
  // inside, once the controls exist. False when the window could not be created.
  bool Create();
  // Shows the window (ShowWindow's command), tells the user when the default password
  // setting could not be read, and gives the password field the focus.
  void Show(int showCommand);
  HWND Handle() const { return window_; }
  // A control by its identifier (ui/win32/control_ids.h); null before Create().
  HWND Control(int id) const;

  // The file list.
  void AppendEntry(const std::u16string& path);
  std::size_t EntryCount() override;
  std::u16string Entry(std::size_t index) override;

  // Enabled and visible states of the controls, as last applied.
  ControlStates States() const { return states_; }
  // Applies the states to the real controls.
  void SetStates(const ControlStates& states);
  // True once EnterBusyMode has run; nothing ends it.
  bool IsBusy() const { return busy_; }
  bool PasswordMasked() const { return passwordMasked_; }
  void SetButtonActions(const ButtonActions& actions) { actions_ = actions; }

  // Event handlers.
  void ButtonCryptClick();
  void ButtonDecryptClick();
  void ButtonOpenClick();
  void EditPasswordDblClick();
  // `key` is the virtual-key code; set to 0 when the key press is used up.
  void EditPasswordKeyDown(WORD& key);
  void N1Click();
  void N3Click();
  // Window messages handled by number.
  void WMDropFiles(HDROP drop);
  LRESULT WMCopyData(const COPYDATASTRUCT* data);

  // What the transform and the batch actions use of the window.
  std::u16string PasswordText() override;
  void SetFileProgressMaximum(std::uint32_t maximum) override;
  void StepFileProgress(std::uint32_t steps) override;
  void ShowMessage(const std::u16string& text) override;
  void ProcessPendingMessages() override;
  void SetFileProgressPosition(std::uint32_t position) override;
  void SetBatchProgressMaximum(std::uint32_t maximum) override;
  std::uint32_t BatchProgressPosition() override;
  void SetBatchProgressPosition(std::uint32_t position) override;
  void SetCaption(const std::u16string& caption) override;
  void EnterBusyMode() override;
  void CloseWindow() override;
  bool AskYesNo(const std::u16string& text) override;

 private:
  struct Impl;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditPasswordProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR refData);
  static LRESULT CALLBACK ListBoxFilesProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR refData);
  static LRESULT CALLBACK StatusBarProc(HWND statusBar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR refData);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool CreateControls();
  void ApplyLayout(int clientWidth, int clientHeight);
  // Gives the focus to the next control of the tab order after `from` (from the start
  // when null) that can take it; false when none can.
  bool FocusNextControl(HWND from, bool backwards);
  void ShowListMenu(LPARAM screenPoint);
  bool DrawItem(const DRAWITEMSTRUCT& item);
  void RunButtonAction(ButtonAction action);

  HINSTANCE instance_;
  FormHooks* hooks_;
  HWND window_ = nullptr;
  std::unique_ptr<Impl> impl_;
  ControlStates states_ = InitialControlStates();
  ButtonActions actions_;
  bool passwordMasked_ = true;
  bool busy_ = false;
  int runningActions_ = 0;
  bool closeRequested_ = false;
};

// The one main window, set while a TFormFerrox exists.
extern TFormFerrox* FormFerrox;

}  // namespace ferrox
