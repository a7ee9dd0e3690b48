// Unit1: the controls of the main window, their places, the focus order, the list's
// menu and the drawing of the owner-drawn controls.
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <iterator>
#include <string>
#include <utility>

#include "engine/secure_wipe.h"
#include "platform/win32/settings_win32.h"
#include "platform/win32/unique_handle.h"
#include "ui/layout.h"
#include "ui/win32/Unit1.h"
#include "ui/win32/control_ids.h"
#include "ui/win32/form_impl.h"

namespace ferrox {
namespace {

using form_detail::CanTakeFocus;
using form_detail::kEditSubclassId;
using form_detail::kListItemHeight;
using form_detail::kListSubclassId;
using form_detail::kPasswordMaskCharacter;
using form_detail::kStatusPanelRights;
using form_detail::kStatusSubclassId;
using form_detail::UniqueMenu;
using win32::UniqueGdiObject;
using win32::Wide;

constexpr wchar_t kCryptCaption[] = L"Шифровать";
constexpr wchar_t kDecryptCaption[] = L"Расшифровать";
constexpr wchar_t kOpenCaption[] = L"Открыть";
constexpr wchar_t kDeleteItemText[] = L"Удалить";
constexpr wchar_t kClearItemText[] = L"Очистить";
constexpr wchar_t kPasswordHint[] = L"Кликните дважды чтобы увидеть пароль";

// Character heights in pixels (negative: the height of the characters, not the cell).
constexpr int kFormFontHeight = -11;
constexpr int kListFontHeight = -13;
constexpr int kPasswordFontHeight = -24;
constexpr int kButtonFontHeight = -16;
constexpr int kPasswordMargin = 6;

UniqueGdiObject MakeFont(int height, int weight, const wchar_t* face) {
  return UniqueGdiObject(::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, face));
}

void SetFont(HWND control, const UniqueGdiObject& font) {
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
}

void Place(HWND control, const ControlRect& r) { ::MoveWindow(control, r.left, r.top, r.width, r.height, TRUE); }

}  // namespace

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
  d.list = child(
      themed ? 0 : WS_EX_CLIENTEDGE, WC_LISTBOXW, nullptr,
      WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
      kIdListBoxFiles);
  d.batchBar = child(0, PROGRESS_CLASSW, nullptr, themed ? PBS_SMOOTH : 0, kIdProgressBarAll);
  const DWORD buttonStyle = WS_VISIBLE | (themed ? BS_OWNERDRAW : BS_PUSHBUTTON);
  d.crypt = child(0, WC_BUTTONW, kCryptCaption, buttonStyle, kIdButtonCrypt);
  d.decrypt = child(0, WC_BUTTONW, kDecryptCaption, buttonStyle, kIdButtonDecrypt);
  d.open = child(0, WC_BUTTONW, kOpenCaption, buttonStyle, kIdButtonOpen);
  d.status = child(0, STATUSCLASSNAMEW, nullptr,
                   WS_VISIBLE | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, kIdStatusBar1);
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
      ::SetWindowPos(bar, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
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
  d.tooltip =
      ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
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

  win32::DefaultPasswordSetting setting = win32::ReadDefaultPassword();
  ::SetWindowTextW(d.edit, Wide(setting.password));
  SecureWipe(setting.password);
  // Told when the window is shown: a mode that stops before then has no use for it.
  d.settingProblem = std::move(setting.problem);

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
      colors = {RGB(0, 0, 0),
                ::GetSysColor(COLOR_HIGHLIGHTTEXT),
                ::GetSysColor(COLOR_HIGHLIGHT),
                ::GetSysColor(COLOR_HIGHLIGHTTEXT),
                ::GetSysColor(COLOR_GRAYTEXT),
                true};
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
}  // namespace ferrox
