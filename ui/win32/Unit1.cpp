/*
 * Runs the Win32 main window: it creates a centred, resizable, topmost window and keeps its list
 * box, password field, three buttons and two progress bars in line with a ControlStates value.
 * Each event handler copies states_, applies one rule from control_states, and passes the result
 * to SetStates, which changes only controls whose state differs and then stores the result as
 * states_. Button actions run synchronously with an ActionContext built from Win32 platform
 * objects. busy_ and runningActions_ keep a second run from starting, and a close asked for during
 * a run is put off until the count returns to zero. Create must succeed before Show and the other
 * calls that use window_.
 */
#include "ui/win32/Unit1.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>
#include <vector>

#include "build_config.h"
#include "engine/secure_wipe.h"
#include "platform/win32/action_platform_win32.h"
#include "platform/win32/application.h"
#include "platform/win32/file_access_win32.h"
#include "platform/win32/journal_store_win32.h"
#include "platform/win32/shutdown_block.h"
#include "platform/win32/unique_handle.h"
#include "ui/layout.h"
#include "ui/session_texts.h"
#include "ui/win32/form_impl.h"

namespace ferrox {

// The constructor sets this, and the destructor clears it only if it still points to that same
// instance.
TFormFerrox* FormFerrox = nullptr;

namespace {

using form_detail::kPasswordMaskCharacter;
using win32::FromWide;
using win32::Wide;

// Create appends the build's maker-address macro to this prefix to form the caption.
constexpr std::u16string_view kCaptionPrefix = u"Ferrox версия 3.0.1 от ";

// Create passes the same style pair to AdjustWindowRectEx and CreateWindowExW, so the client area
// comes out at exactly the design size; WS_THICKFRAME lets the user resize.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_TOPMOST | WS_EX_CONTROLPARENT;

// Reads the WS_VISIBLE bit and calls ShowWindow only on a change; SW_SHOWNA shows the control
// without activating it, so the focus stays where it was.
void SetShown(HWND control, bool shown) {
  if (((::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0) != shown) {
    ::ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
  }
}

// Skips EnableWindow when the control is already in the wanted state.
void SetEnabled(HWND control, bool enabled) {
  if ((::IsWindowEnabled(control) != FALSE) != enabled) ::EnableWindow(control, enabled ? TRUE : FALSE);
}

// Releases the drop handle on every path.
class DropHandle {
 public:
  // Copying is deleted, so DragFinish runs exactly once for each handle.
  explicit DropHandle(HDROP drop) : drop_(drop) {}
  ~DropHandle() { ::DragFinish(drop_); }
  DropHandle(const DropHandle&) = delete;
  DropHandle& operator=(const DropHandle&) = delete;
  HDROP Get() const { return drop_; }

 private:
  HDROP drop_;
};

bool RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // An existing class for this instance counts as success, so a later Create does not fail on
  // registration.
  if (::GetClassInfoExW(instance, kMainWindowClassName, &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hIconSm =
      static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                      ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = kMainWindowClassName;
  return ::RegisterClassExW(&windowClass) != 0;
}

}  // namespace

// Creates no window; Create must be called next.
TFormFerrox::TFormFerrox(HINSTANCE instance, FormHooks* hooks)
    : instance_(instance), hooks_(hooks), impl_(std::make_unique<Impl>()) {
  FormFerrox = this;
}

TFormFerrox::~TFormFerrox() {
  if (window_ != nullptr) {
    // Set before DestroyWindow so the destroy messages sent during that call see it.
    impl_->quietDestroy = true;
    ::DestroyWindow(window_);
  }
  if (FormFerrox == this) FormFerrox = nullptr;
}

bool TFormFerrox::Create() {
  // A second Create while a window exists returns false without touching it.
  if (window_ != nullptr) return false;
  INITCOMMONCONTROLSEX controls{static_cast<DWORD>(sizeof(controls)),
                                ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  if (!RegisterFormClass(instance_, &TFormFerrox::WindowProc)) return false;

  impl_->style = ActiveStyle();
  // The 750×326 client rectangle grows by the frame and caption, and the outer size is then
  // centred on the primary screen.
  RECT outer{0, 0, kDesignClientWidth, kDesignClientHeight};
  ::AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  const std::u16string caption = std::u16string(kCaptionPrefix) + FERROX_MAKER_ADDRESS;
  // WM_NCCREATE stores the window handle in window_ already.
  return ::CreateWindowExW(kFormExStyle, kMainWindowClassName, Wide(caption), kFormStyle, left, top, width, height,
                           nullptr, nullptr, instance_, this) != nullptr;
}

void TFormFerrox::Show(int showCommand) {
  if (window_ == nullptr) return;
  ::ShowWindow(window_, showCommand);
  ::UpdateWindow(window_);
  // std::exchange empties the pending problem, so it is shown once and only after the window is
  // visible.
  if (auto problem = std::exchange(impl_->settingProblem, std::nullopt)) win32::ShowErrorMessage(*problem);
  // The first control of the tab order that can take the focus: the file bar is hidden,
  // so the password field, and Enter works at once.
  FocusNextControl(nullptr, false);
}

// Returns null before Create.
HWND TFormFerrox::Control(int id) const { return window_ != nullptr ? ::GetDlgItem(window_, id) : nullptr; }
// --- The file list -----------------------------------------------------------------

void TFormFerrox::AppendEntry(const std::u16string& path) {
  ::SendMessageW(impl_->list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Wide(path)));
}

std::size_t TFormFerrox::EntryCount() {
  const LRESULT count = ::SendMessageW(impl_->list, LB_GETCOUNT, 0, 0);
  // LB_GETCOUNT reports failure as LB_ERR (−1), which becomes zero entries here.
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::u16string TFormFerrox::Entry(std::size_t index) {
  const LRESULT length = ::SendMessageW(impl_->list, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
  // One extra slot for the terminating null; copied excludes it.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
  const LRESULT copied = ::SendMessageW(impl_->list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
  if (copied == LB_ERR) return {};
  return FromWide(buffer.data(), static_cast<std::size_t>(copied));
}

// --- States ------------------------------------------------------------------------

void TFormFerrox::SetStates(const ControlStates& states) {
  const Impl& d = *impl_;
  // The rules that name an order name Decrypt, Open, Encrypt.
  SetEnabled(d.decrypt, states.decryptEnabled);
  SetEnabled(d.open, states.openEnabled);
  SetEnabled(d.crypt, states.cryptEnabled);
  SetEnabled(d.list, states.listEnabled);
  SetShown(d.edit, states.passwordVisible);
  SetShown(d.fileBar, states.fileBarVisible);
  SetShown(d.batchBar, states.batchBarVisible);
  SetShown(d.crypt, states.cryptVisible);
  SetShown(d.decrypt, states.decryptVisible);
  SetShown(d.open, states.openVisible);
  // Recorded last, so the next rule starts from what the controls now show.
  states_ = states;
}

void TFormFerrox::EnterBusyMode() {
  // Set first, so RunButtonAction refuses while the layout changes and afterwards.
  busy_ = true;
  // Each step is applied to the states the previous SetStates left and shown at once, so the
  // controls change one by one in kBusyModeSteps order.
  for (BusyStep step : kBusyModeSteps) {
    ControlStates next = states_;
    ApplyBusyStep(next, step);
    SetStates(next);
  }
}

// --- Handlers ----------------------------------------------------------------------

void TFormFerrox::ButtonCryptClick() { RunButtonAction(actions_.crypt); }
void TFormFerrox::ButtonDecryptClick() { RunButtonAction(actions_.decrypt); }
void TFormFerrox::ButtonOpenClick() { RunButtonAction(actions_.open); }

void TFormFerrox::RunButtonAction(ButtonAction action) {
  // One batch per run, and never two at once: the engine state is one per process. A
  // hidden button may be enabled again by a drop during the batch, and BM_CLICK
  // reaches it all the same.
  if (action == nullptr || busy_ || runningActions_ > 0) return;
  // The platform objects live on the stack for exactly the time the action runs.
  win32::Win32ActionPlatform platform;
  win32::Win32FileAccess files;
  win32::Win32JournalStore journals;
  ActionContext context{*this, platform, files, &journals};
  // The destructor decrements the count however action returns, including by an exception.
  struct Running {
    TFormFerrox& form;
    explicit Running(TFormFerrox& f) : form(f) { ++form.runningActions_; }
    ~Running() {
      --form.runningActions_;
      // A close asked for while the action ran takes effect now that it has returned.
      if (form.runningActions_ == 0 && form.closeRequested_ && form.window_ != nullptr) {
        ::PostMessageW(form.window_, WM_CLOSE, 0, 0);
      }
    }
  } running(*this);
  // Windows asks before it ends the session (WM_QUERYENDSESSION, refused while this
  // runs); the reason says why on the shutdown screen.
  const win32::ShutdownBlock block(window_, messages::kShutdownBlockReason);
  // Runs synchronously; if it pumps messages through ProcessPendingMessages, clicks and closes can
  // arrive meanwhile, which the guards above handle.
  action(context);
}

void TFormFerrox::EditPasswordDblClick() {
  if (passwordMasked_) {
    ::SendMessageW(impl_->edit, EM_SETPASSWORDCHAR, 0, 0);
    passwordMasked_ = false;
  } else {
    ::SendMessageW(impl_->edit, EM_SETPASSWORDCHAR, kPasswordMaskCharacter, 0);
    passwordMasked_ = true;
  }
  ::InvalidateRect(impl_->edit, nullptr, TRUE);
}

void TFormFerrox::EditPasswordKeyDown(WORD& key) {
  // Encrypt, Open, Decrypt: not the order on screen. Each test sees the key as the
  // test before left it, so at most one action runs.
  if (::IsWindowEnabled(impl_->crypt) && key == VK_RETURN) {
    ButtonCryptClick();
    // Zeroing the key makes the later tests fail and hands zero back to the caller. For example,
    // after an encrypted drop Encrypt is disabled, so Enter runs Open and Decrypt is skipped.
    key = 0;
  }
  if (::IsWindowEnabled(impl_->open) && key == VK_RETURN) {
    ButtonOpenClick();
    key = 0;
  }
  if (::IsWindowEnabled(impl_->decrypt) && key == VK_RETURN) {
    ButtonDecryptClick();
    key = 0;
  }
}

void TFormFerrox::N1Click() {
  const LRESULT selected = ::SendMessageW(impl_->list, LB_GETCURSEL, 0, 0);
  // With no selection LB_GETCURSEL gives LB_ERR and nothing is deleted; the button states are left
  // unchanged.
  if (selected != LB_ERR) ::SendMessageW(impl_->list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
}

void TFormFerrox::N3Click() {
  ::SendMessageW(impl_->list, LB_RESETCONTENT, 0, 0);
  ControlStates next = states_;
  ApplyClear(next);
  SetStates(next);
}

void TFormFerrox::WMDropFiles(HDROP drop) {
  const DropHandle handle(drop);
  // The index 0xFFFFFFFF asks for the number of dropped files.
  const UINT count = ::DragQueryFileW(handle.Get(), 0xFFFFFFFF, nullptr, 0);
  for (UINT index = 0; index < count; ++index) {
    // The length first, so that a path of any length comes whole.
    const UINT length = ::DragQueryFileW(handle.Get(), index, nullptr, 0);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    const UINT copied = ::DragQueryFileW(handle.Get(), index, buffer.data(), length + 1);
    // Takes the smaller count, so a short copy never reads past the text that was written.
    const std::u16string path = FromWide(buffer.data(), std::min(copied, length));
    AppendEntry(path);
    // Rules run once per path, so the last path decides: dropping a.fxen then b.txt leaves Encrypt
    // enabled and Decrypt and Open disabled.
    ControlStates next = states_;
    ApplyDroppedPath(next, path);
    SetStates(next);
  }
}

LRESULT TFormFerrox::WMCopyData(const COPYDATASTRUCT* data) {
  // Returns FALSE when no hooks are set or the data is null; TRUE only when the hook accepts the
  // data.
  if (hooks_ == nullptr || data == nullptr) return FALSE;
  return hooks_->CopyData(*this, data->lpData, data->cbData) ? TRUE : FALSE;
}

// --- What the transform and the actions use ----------------------------------------

std::u16string TFormFerrox::PasswordText() {
  const int length = ::GetWindowTextLengthW(impl_->edit);
  // The max guards against a negative length, and the extra slot holds the terminating null.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(std::max(length, 0)) + 1);
  const int copied = ::GetWindowTextW(impl_->edit, buffer.data(), static_cast<int>(buffer.size()));
  std::u16string text = FromWide(buffer.data(), static_cast<std::size_t>(std::max(copied, 0)));
  // Wipes the copy in the wide buffer; the returned string is not wiped here.
  SecureWipe(buffer.data(), buffer.size() * sizeof(wchar_t));
  return text;
}

// The range is a signed int, so values above INT_MAX are clamped: 3000000000 becomes 2147483647.
void TFormFerrox::SetFileProgressMaximum(std::uint32_t maximum) {
  ::SendMessageW(impl_->fileBar, PBM_SETRANGE32, 0, static_cast<LPARAM>(std::min<std::uint32_t>(maximum, INT_MAX)));
}

void TFormFerrox::StepFileProgress(std::uint32_t steps) {
  ::SendMessageW(impl_->fileBar, PBM_DELTAPOS, static_cast<WPARAM>(std::min<std::uint32_t>(steps, INT_MAX)), 0);
}

void TFormFerrox::SetFileProgressPosition(std::uint32_t position) {
  ::SendMessageW(impl_->fileBar, PBM_SETPOS, static_cast<WPARAM>(std::min<std::uint32_t>(position, INT_MAX)), 0);
}

void TFormFerrox::SetBatchProgressMaximum(std::uint32_t maximum) {
  ::SendMessageW(impl_->batchBar, PBM_SETRANGE32, 0, static_cast<LPARAM>(std::min<std::uint32_t>(maximum, INT_MAX)));
}

std::uint32_t TFormFerrox::BatchProgressPosition() {
  const LRESULT position = ::SendMessageW(impl_->batchBar, PBM_GETPOS, 0, 0);
  // A negative position reads as zero.
  return position > 0 ? static_cast<std::uint32_t>(position) : 0;
}

void TFormFerrox::SetBatchProgressPosition(std::uint32_t position) {
  ::SendMessageW(impl_->batchBar, PBM_SETPOS, static_cast<WPARAM>(std::min<std::uint32_t>(position, INT_MAX)), 0);
}

void TFormFerrox::SetCaption(const std::u16string& caption) { ::SetWindowTextW(window_, Wide(caption)); }

void TFormFerrox::ShowMessage(const std::u16string& text) { win32::ShowSimpleMessage(window_, text); }

bool TFormFerrox::AskYesNo(const std::u16string& text) { return win32::AskYesNo(window_, text); }

void TFormFerrox::ProcessPendingMessages() { win32::ProcessPendingMessages(); }

void TFormFerrox::CloseWindow() {
  closeRequested_ = true;
  // While an action runs, the close waits for the Running guard to post WM_CLOSE; posting instead
  // of closing directly lets the current handler return first.
  if (runningActions_ == 0 && window_ != nullptr) ::PostMessageW(window_, WM_CLOSE, 0, 0);
}
}  // namespace ferrox
