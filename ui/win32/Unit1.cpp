#include "ui/win32/Unit1.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "build_config.h"
#include "engine/secure_wipe.h"
#include "platform/win32/action_platform_win32.h"
#include "platform/win32/application.h"
#include "platform/win32/file_access_win32.h"
#include "platform/win32/settings_win32.h"
#include "platform/win32/unique_handle.h"
#include "ui/layout.h"
#include "ui/win32/control_ids.h"
#include "ui/win32/speed_button.h"
#include "ui/win32/style.h"

namespace ferrox {

TFormFerrox* FormFerrox = nullptr;

namespace {

using win32::FromWide;
using win32::UniqueGdiObject;
using win32::Wide;

constexpr std::u16string_view kCaptionPrefix = u"Ferrox версия 3.0.1 от ";
constexpr wchar_t kCryptCaption[] = L"Шифровать";
constexpr wchar_t kDecryptCaption[] = L"Расшифровать";
constexpr wchar_t kOpenCaption[] = L"Открыть";
constexpr wchar_t kDeleteItemText[] = L"Удалить";
constexpr wchar_t kClearItemText[] = L"Очистить";
constexpr wchar_t kPasswordHint[] = L"Кликните дважды чтобы увидеть пароль";
constexpr wchar_t kPasswordMaskCharacter = L'*';

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_TOPMOST | WS_EX_CONTROLPARENT;

// Character heights in pixels (negative: the height of the characters, not the cell).
constexpr int kFormFontHeight = -11;
constexpr int kListFontHeight = -13;
constexpr int kPasswordFontHeight = -24;
constexpr int kButtonFontHeight = -16;
constexpr int kListItemHeight = 13;
constexpr int kStatusPanelWidth = 50;
constexpr int kStatusPanelRights[] = {kStatusPanelWidth, 2 * kStatusPanelWidth};
constexpr int kPasswordMargin = 6;

constexpr UINT_PTR kEditSubclassId = 1;
constexpr UINT_PTR kListSubclassId = 2;
constexpr UINT_PTR kStatusSubclassId = 3;

struct MenuTraits {
  using Handle = HMENU;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::DestroyMenu(h); }
};
using UniqueMenu = win32::UniqueResource<MenuTraits>;

UniqueGdiObject MakeFont(int height, int weight, const wchar_t* face) {
  return UniqueGdiObject(::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, face));
}

void SetFont(HWND control, const UniqueGdiObject& font) {
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
}

void Place(HWND control, const ControlRect& r) {
  ::MoveWindow(control, r.left, r.top, r.width, r.height, TRUE);
}

void SetShown(HWND control, bool shown) {
  if (((::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0) != shown) {
    ::ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
  }
}

void SetEnabled(HWND control, bool enabled) {
  if ((::IsWindowEnabled(control) != FALSE) != enabled) ::EnableWindow(control, enabled ? TRUE : FALSE);
}

bool CanTakeFocus(HWND control) {
  return control != nullptr && ::IsWindowVisible(control) && ::IsWindowEnabled(control);
}

// A swallowed Enter must not reach the field as a character either: TranslateMessage
// has already queued it (carriage return, or line feed with Ctrl held).
void DropQueuedEnterCharacter(HWND edit) {
  MSG queued;
  if (::PeekMessageW(&queued, edit, WM_CHAR, WM_CHAR, PM_NOREMOVE) && (queued.wParam == L'\r' || queued.wParam == L'\n')) {
    ::PeekMessageW(&queued, edit, WM_CHAR, WM_CHAR, PM_REMOVE);
  }
}

// Releases the drop handle on every path.
class DropHandle {
 public:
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
  if (::GetClassInfoExW(instance, kMainWindowClassName, &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                        ::GetSystemMetrics(SM_CXSMICON),
                                                        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = kMainWindowClassName;
  return ::RegisterClassExW(&windowClass) != 0;
}

}  // namespace

struct TFormFerrox::Impl {
  StyleColors style;
  HWND list = nullptr;
  HWND edit = nullptr;
  HWND crypt = nullptr;
  HWND decrypt = nullptr;
  HWND open = nullptr;
  HWND fileBar = nullptr;
  HWND batchBar = nullptr;
  HWND status = nullptr;
  HWND tooltip = nullptr;
  UniqueMenu popup;
  UniqueGdiObject formFont;
  UniqueGdiObject listFont;
  UniqueGdiObject editFont;
  UniqueGdiObject buttonFont;
  UniqueGdiObject windowBrush;
  UniqueGdiObject surfaceBrush;
  SpeedButtonState cryptState;
  SpeedButtonState decryptState;
  SpeedButtonState openState;
  HWND lastFocus = nullptr;
  // Set when the object itself destroys the window: that ends no message loop.
  bool quietDestroy = false;

  SpeedButtonState* StateOf(HWND button) {
    if (button == crypt) return &cryptState;
    if (button == decrypt) return &decryptState;
    if (button == open) return &openState;
    return nullptr;
  }
};

TFormFerrox::TFormFerrox(HINSTANCE instance, FormHooks* hooks)
    : instance_(instance), hooks_(hooks), impl_(std::make_unique<Impl>()) {
  FormFerrox = this;
}

TFormFerrox::~TFormFerrox() {
  if (window_ != nullptr) {
    impl_->quietDestroy = true;
    ::DestroyWindow(window_);
  }
  if (FormFerrox == this) FormFerrox = nullptr;
}

bool TFormFerrox::Create() {
  if (window_ != nullptr) return false;
  INITCOMMONCONTROLSEX controls{static_cast<DWORD>(sizeof(controls)), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  if (!RegisterFormClass(instance_, &TFormFerrox::WindowProc)) return false;

  impl_->style = ActiveStyle();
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
  // The first control of the tab order that can take the focus: the file bar is hidden,
  // so the password field, and Enter works at once.
  FocusNextControl(nullptr, false);
}

HWND TFormFerrox::Control(int id) const { return window_ != nullptr ? ::GetDlgItem(window_, id) : nullptr; }

bool TFormFerrox::CreateControls() {
  Impl& d = *impl_;
  const bool themed = d.style.themed;
  d.formFont = MakeFont(kFormFontHeight, FW_NORMAL, L"Tahoma");
  d.listFont = MakeFont(kListFontHeight, FW_NORMAL, L"Lucida Console");
  d.editFont = MakeFont(kPasswordFontHeight, FW_NORMAL, L"Lucida Console");
  d.buttonFont = MakeFont(kButtonFontHeight, FW_BOLD, L"Bad Script");
  d.windowBrush = UniqueGdiObject(::CreateSolidBrush(themed ? d.style.window : RGB(0, 0, 0)));
  d.surfaceBrush = UniqueGdiObject(::CreateSolidBrush(themed ? d.style.surface : RGB(0, 0, 0)));

  auto child = [&](DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, int id) {
    return ::CreateWindowExW(exStyle, className, text, WS_CHILD | style, 0, 0, 0, 0, window_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  };
  // Created in the tab order (file bar, password, list, batch bar); the buttons and the
  // status bar take no part in it.
  d.fileBar = child(0, PROGRESS_CLASSW, nullptr, themed ? PBS_SMOOTH : 0, kIdProgressBarFile);
  d.edit = child(themed ? 0 : WS_EX_CLIENTEDGE, WC_EDITW, nullptr,
                 WS_VISIBLE | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, kIdEditPassword);
  d.list = child(themed ? 0 : WS_EX_CLIENTEDGE, WC_LISTBOXW, nullptr,
                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
                     LBS_HASSTRINGS,
                 kIdListBoxFiles);
  d.batchBar = child(0, PROGRESS_CLASSW, nullptr, themed ? PBS_SMOOTH : 0, kIdProgressBarAll);
  const DWORD buttonStyle = WS_VISIBLE | (themed ? BS_OWNERDRAW : BS_PUSHBUTTON);
  d.crypt = child(0, WC_BUTTONW, kCryptCaption, buttonStyle, kIdButtonCrypt);
  d.decrypt = child(0, WC_BUTTONW, kDecryptCaption, buttonStyle, kIdButtonDecrypt);
  d.open = child(0, WC_BUTTONW, kOpenCaption, buttonStyle, kIdButtonOpen);
  d.status = child(0, STATUSCLASSNAMEW, nullptr, WS_VISIBLE | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN |
                                                    CCS_NODIVIDER,
                   kIdStatusBar1);
  for (HWND control : {d.fileBar, d.edit, d.list, d.batchBar, d.crypt, d.decrypt, d.open, d.status}) {
    if (control == nullptr) return false;
  }

  for (HWND control : {d.fileBar, d.batchBar, d.status}) SetFont(control, d.formFont);
  SetFont(d.list, d.listFont);
  ::SendMessageW(d.list, LB_SETITEMHEIGHT, 0, kListItemHeight);
  SetFont(d.edit, d.editFont);
  ::SendMessageW(d.edit, EM_SETLIMITTEXT, 0, 0);
  ::SendMessageW(d.edit, EM_SETPASSWORDCHAR, kPasswordMaskCharacter, 0);
  for (HWND button : {d.crypt, d.decrypt, d.open}) {
    SetFont(button, d.buttonFont);
    MakeSpeedButton(button, d.StateOf(button));
  }
  for (HWND bar : {d.fileBar, d.batchBar}) {
    ::SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    ::SendMessageW(bar, PBM_SETPOS, 0, 0);
    if (themed) {
      // The bar colours count only with the visual style switched off. A blank class
      // list matches no theme class; an empty one is taken for none given by some
      // implementations, which then keep the theme.
      ::SetWindowTheme(bar, L" ", L" ");
      ::SendMessageW(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(d.style.accent));
      ::SendMessageW(bar, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(d.style.surface));
      // Flat: without the sunken edge the bar class gives itself.
      ::SetWindowLongW(bar, GWL_EXSTYLE, ::GetWindowLongW(bar, GWL_EXSTYLE) & ~WS_EX_STATICEDGE);
      ::SetWindowPos(bar, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
  }
  ::SendMessageW(d.status, SB_SETPARTS, std::size(kStatusPanelRights),
                 reinterpret_cast<LPARAM>(const_cast<int*>(kStatusPanelRights)));
  if (themed) {
    ::SetWindowTheme(d.status, L" ", L" ");
    ::SendMessageW(d.status, SB_SETBKCOLOR, 0, static_cast<LPARAM>(d.style.window));
    ::SetWindowSubclass(d.status, &TFormFerrox::StatusBarProc, kStatusSubclassId, reinterpret_cast<DWORD_PTR>(this));
    // The field's frame is the style's (drawn on WM_NCPAINT), not the visual style's.
    ::SetWindowTheme(d.edit, L" ", L" ");
  }
  ::SetWindowSubclass(d.edit, &TFormFerrox::EditPasswordProc, kEditSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ::SendMessageW(d.edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(kPasswordMargin, kPasswordMargin));
  if (themed) {
    // Makes the field compute its frame again, now through the subclass.
    ::SetWindowPos(d.edit, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  ::SetWindowSubclass(d.list, &TFormFerrox::ListBoxFilesProc, kListSubclassId, reinterpret_cast<DWORD_PTR>(this));

  // The hint belongs to the password field alone.
  d.tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                instance_, nullptr);
  if (d.tooltip != nullptr) {
    TOOLINFOW tool{};
    // The size that both versions of the common controls accept.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(d.edit);
    tool.lpszText = const_cast<wchar_t*>(kPasswordHint);
    ::SendMessageW(d.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }

  d.popup = UniqueMenu(::CreatePopupMenu());
  if (!d.popup) return false;
  ::AppendMenuW(d.popup.Get(), MF_STRING, kIdMenuN1, kDeleteItemText);
  ::AppendMenuW(d.popup.Get(), MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(d.popup.Get(), MF_STRING, kIdMenuN3, kClearItemText);

  std::u16string password = win32::ReadDefaultPassword();
  ::SetWindowTextW(d.edit, Wide(password));
  SecureWipe(password);

  RECT client;
  ::GetClientRect(window_, &client);
  ApplyLayout(client.right, client.bottom);
  states_ = InitialControlStates();
  SetStates(states_);
  return true;
}

void TFormFerrox::ApplyLayout(int clientWidth, int clientHeight) {
  const Impl& d = *impl_;
  const WindowLayout layout = LayoutForClientSize(clientWidth, clientHeight);
  Place(d.list, layout.listBoxFiles);
  Place(d.fileBar, layout.progressBarFile);
  Place(d.edit, layout.editPassword);
  Place(d.crypt, layout.buttonCrypt);
  Place(d.decrypt, layout.buttonDecrypt);
  Place(d.open, layout.buttonOpen);
  Place(d.batchBar, layout.progressBarAll);
  Place(d.status, layout.statusBar1);
}

// --- The file list -----------------------------------------------------------------

void TFormFerrox::AppendEntry(const std::u16string& path) {
  ::SendMessageW(impl_->list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Wide(path)));
}

std::size_t TFormFerrox::EntryCount() {
  const LRESULT count = ::SendMessageW(impl_->list, LB_GETCOUNT, 0, 0);
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::u16string TFormFerrox::Entry(std::size_t index) {
  const LRESULT length = ::SendMessageW(impl_->list, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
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
  states_ = states;
}

void TFormFerrox::EnterBusyMode() {
  busy_ = true;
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
  win32::Win32ActionPlatform platform;
  win32::Win32FileAccess files;
  ActionContext context{*this, platform, files};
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
  const UINT count = ::DragQueryFileW(handle.Get(), 0xFFFFFFFF, nullptr, 0);
  for (UINT index = 0; index < count; ++index) {
    // The length first, so that a path of any length comes whole.
    const UINT length = ::DragQueryFileW(handle.Get(), index, nullptr, 0);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    const UINT copied = ::DragQueryFileW(handle.Get(), index, buffer.data(), length + 1);
    const std::u16string path = FromWide(buffer.data(), std::min(copied, length));
    AppendEntry(path);
    ControlStates next = states_;
    ApplyDroppedPath(next, path);
    SetStates(next);
  }
}

LRESULT TFormFerrox::WMCopyData(const COPYDATASTRUCT* data) {
  if (hooks_ == nullptr || data == nullptr) return FALSE;
  return hooks_->CopyData(*this, data->lpData, data->cbData) ? TRUE : FALSE;
}

// --- What the transform and the actions use ----------------------------------------

std::u16string TFormFerrox::PasswordText() {
  const int length = ::GetWindowTextLengthW(impl_->edit);
  std::vector<wchar_t> buffer(static_cast<std::size_t>(std::max(length, 0)) + 1);
  const int copied = ::GetWindowTextW(impl_->edit, buffer.data(), static_cast<int>(buffer.size()));
  std::u16string text = FromWide(buffer.data(), static_cast<std::size_t>(std::max(copied, 0)));
  SecureWipe(buffer.data(), buffer.size() * sizeof(wchar_t));
  return text;
}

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
  return position > 0 ? static_cast<std::uint32_t>(position) : 0;
}

void TFormFerrox::SetBatchProgressPosition(std::uint32_t position) {
  ::SendMessageW(impl_->batchBar, PBM_SETPOS, static_cast<WPARAM>(std::min<std::uint32_t>(position, INT_MAX)), 0);
}

void TFormFerrox::SetCaption(const std::u16string& caption) { ::SetWindowTextW(window_, Wide(caption)); }

void TFormFerrox::ShowMessage(const std::u16string& text) { win32::ShowSimpleMessage(window_, text); }

void TFormFerrox::ProcessPendingMessages() { win32::ProcessPendingMessages(); }

void TFormFerrox::CloseWindow() {
  closeRequested_ = true;
  if (runningActions_ == 0 && window_ != nullptr) ::PostMessageW(window_, WM_CLOSE, 0, 0);
}

// --- Focus, menu, drawing ----------------------------------------------------------

bool TFormFerrox::FocusNextControl(HWND from, bool backwards) {
  const Impl& d = *impl_;
  // The tab order; only controls with a tab stop take part.
  const HWND order[] = {d.fileBar, d.edit, d.list, d.batchBar};
  constexpr int kCount = static_cast<int>(std::size(order));
  int start = -1;
  for (int i = 0; i < kCount; ++i) {
    if (order[i] == from) start = i;
  }
  for (int step = 1; step <= kCount; ++step) {
    int index = 0;
    if (start < 0) {
      index = backwards ? kCount - step : step - 1;
    } else {
      index = ((start + (backwards ? -step : step)) % kCount + kCount) % kCount;
    }
    const HWND candidate = order[index];
    if ((::GetWindowLongW(candidate, GWL_STYLE) & WS_TABSTOP) != 0 && CanTakeFocus(candidate)) {
      ::SetFocus(candidate);
      return true;
    }
  }
  return false;
}

void TFormFerrox::ShowListMenu(LPARAM screenPoint) {
  POINT point{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  if (screenPoint == -1) {
    // From the keyboard: at the list's top left corner.
    RECT rect;
    ::GetWindowRect(impl_->list, &rect);
    point = {rect.left + 4, rect.top + 4};
  }
  ::TrackPopupMenu(impl_->popup.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, window_,
                   nullptr);
}

bool TFormFerrox::DrawItem(const DRAWITEMSTRUCT& item) {
  const Impl& d = *impl_;
  if (item.hwndItem == d.list) {
    ListColors colors{};
    if (d.style.themed) {
      colors = {d.style.surface, d.style.text, d.style.selection, d.style.selectionText, d.style.mutedText, false};
    } else {
      // The list's own settings: no colour of its own over the black window, its text
      // in the highlight-text colour.
      colors = {RGB(0, 0, 0), ::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_HIGHLIGHT),
                ::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_GRAYTEXT), true};
    }
    PaintListItem(item, colors);
    return true;
  }
  if (SpeedButtonState* state = impl_->StateOf(item.hwndItem)) {
    PaintFlatButton(item, d.style, state->hot);
    return true;
  }
  return false;
}

// --- Window procedures -------------------------------------------------------------

LRESULT CALLBACK TFormFerrox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TFormFerrox* form = nullptr;
  if (message == WM_NCCREATE) {
    form = static_cast<TFormFerrox*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  } else {
    form = reinterpret_cast<TFormFerrox*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (form == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return form->HandleMessage(message, wParam, lParam);
}

LRESULT TFormFerrox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  Impl& d = *impl_;
  switch (message) {
    case WM_CREATE:
      if (!CreateControls()) return -1;
      if (hooks_ != nullptr) hooks_->FormCreate(*this);
      return 0;

    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) ApplyLayout(LOWORD(lParam), HIWORD(lParam));
      return 0;

    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {kMinimumWindowWidth, kMinimumWindowHeight};
      return 0;
    }

    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(window_, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(d.windowBrush.Get()));
      return 1;
    }

    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (d.style.themed && reinterpret_cast<HWND>(lParam) == d.edit) {
        const auto dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, d.style.text);
        ::SetBkColor(dc, d.style.surface);
        return reinterpret_cast<LRESULT>(d.surfaceBrush.Get());
      }
      break;

    case WM_CTLCOLORLISTBOX:
      if (reinterpret_cast<HWND>(lParam) == d.list) {
        const auto dc = reinterpret_cast<HDC>(wParam);
        ::SetBkColor(dc, d.style.themed ? d.style.surface : RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(d.surfaceBrush.Get());
      }
      break;

    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_LISTBOX && item->CtlID == static_cast<UINT>(kIdListBoxFiles)) {
        item->itemHeight = kListItemHeight;
        return TRUE;
      }
      break;
    }

    case WM_DRAWITEM:
      if (DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      break;

    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      const auto control = reinterpret_cast<HWND>(lParam);
      if (control != nullptr) {
        if (code == BN_CLICKED && ::IsWindowEnabled(control)) {
          if (control == d.crypt) ButtonCryptClick();
          if (control == d.decrypt) ButtonDecryptClick();
          if (control == d.open) ButtonOpenClick();
        }
        return 0;
      }
      // The menu belongs to the list: nothing of it while the list is disabled.
      if (code == 0 && ::IsWindowEnabled(d.list)) {
        if (id == static_cast<int>(kIdMenuN1)) N1Click();
        if (id == static_cast<int>(kIdMenuN3)) N3Click();
      }
      return 0;
    }

    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == d.list) {
        if (::IsWindowEnabled(d.list)) ShowListMenu(lParam);
        return 0;
      }
      break;

    case WM_DROPFILES: {
      const LRESULT result = ::DefWindowProcW(window_, message, wParam, lParam);
      WMDropFiles(reinterpret_cast<HDROP>(wParam));
      return result;
    }

    case WM_COPYDATA:
      return WMCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));

    case WM_CLOSE:
      if (runningActions_ > 0) {
        // Destroying the window now would pull it from under the running action; the
        // close takes effect when the action returns.
        closeRequested_ = true;
        return 0;
      }
      ::DestroyWindow(window_);
      return 0;

    case WM_ACTIVATE:
      // The control that had the focus gets it back when the window is activated again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(window_, focus)) d.lastFocus = focus;
      } else if (HIWORD(wParam) == 0) {
        if (d.lastFocus != nullptr && ::IsWindow(d.lastFocus) && CanTakeFocus(d.lastFocus)) {
          ::SetFocus(d.lastFocus);
        } else if (!FocusNextControl(nullptr, false)) {
          ::SetFocus(window_);
        }
      }
      return 0;

    case WM_DESTROY:
      if (!d.quietDestroy) ::PostQuitMessage(0);
      return 0;

    case WM_NCDESTROY: {
      const LRESULT result = ::DefWindowProcW(window_, message, wParam, lParam);
      ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      d.list = d.edit = d.crypt = d.decrypt = d.open = d.fileBar = d.batchBar = d.status = d.tooltip = nullptr;
      return result;
    }

    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK TFormFerrox::EditPasswordProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR refData) {
  auto* form = reinterpret_cast<TFormFerrox*>(refData);
  switch (message) {
    case WM_KEYDOWN: {
      if (wParam == VK_TAB) {
        form->FocusNextControl(edit, ::GetKeyState(VK_SHIFT) < 0);
        return 0;
      }
      WORD key = static_cast<WORD>(wParam);
      form->EditPasswordKeyDown(key);
      if (key == 0) {
        DropQueuedEnterCharacter(edit);
        return 0;
      }
      break;
    }
    case WM_CHAR:
      // A tab moves the focus and is no character of the password. An Enter whose
      // action is running (the field is hidden then) was used up by that action.
      if (wParam == L'\t') return 0;
      if ((wParam == L'\r' || wParam == L'\n') && form->busy_) return 0;
      break;
    case WM_LBUTTONDBLCLK: {
      const LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
      form->EditPasswordDblClick();
      return result;
    }
    case WM_NCCALCSIZE:
      if (form->impl_->style.themed) {
        // A one-pixel frame of the style's own, outside the text area; the edit's own
        // border (WS_BORDER) would be drawn inside it in the system's colour.
        const LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
        RECT* client = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        ::InflateRect(client, -1, -1);
        return result;
      }
      break;
    case WM_NCPAINT:
      if (form->impl_->style.themed) {
        PaintEditFrame(edit, form->impl_->style, ::GetFocus() == edit);
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (form->impl_->style.themed) {
        const LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
        ::RedrawWindow(edit, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return result;
      }
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(edit, &TFormFerrox::EditPasswordProc, kEditSubclassId);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT CALLBACK TFormFerrox::ListBoxFilesProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR refData) {
  auto* form = reinterpret_cast<TFormFerrox*>(refData);
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        form->FocusNextControl(list, ::GetKeyState(VK_SHIFT) < 0);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(list, &TFormFerrox::ListBoxFilesProc, kListSubclassId);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(list, message, wParam, lParam);
}

LRESULT CALLBACK TFormFerrox::StatusBarProc(HWND statusBar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR refData) {
  auto* form = reinterpret_cast<TFormFerrox*>(refData);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(statusBar, &paint);
      PaintStatusBar(statusBar, dc, form->impl_->style, kStatusPanelRights,
                     static_cast<int>(std::size(kStatusPanelRights)));
      ::EndPaint(statusBar, &paint);
      return 0;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(statusBar, &TFormFerrox::StatusBarProc, kStatusSubclassId);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(statusBar, message, wParam, lParam);
}

}  // namespace ferrox
