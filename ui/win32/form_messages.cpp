// Unit1: the window procedure of the main window and the subclass procedures of the
// password field, the list and the status bar.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <iterator>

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
using form_detail::kStatusPanelRights;
using form_detail::kStatusSubclassId;

bool IsEnterCharacter(WPARAM character) { return character == L'\r' || character == L'\n'; }

// A swallowed Enter must not reach the field as a character either: TranslateMessage
// has already queued it (carriage return, or line feed with Ctrl held; WM_SYSCHAR with
// Alt held, which would end in a beep).
void DropQueuedEnterCharacter(HWND edit, UINT characterMessage) {
  MSG queued;
  if (::PeekMessageW(&queued, edit, characterMessage, characterMessage, PM_NOREMOVE) &&
      IsEnterCharacter(queued.wParam)) {
    ::PeekMessageW(&queued, edit, characterMessage, characterMessage, PM_REMOVE);
  }
}

}  // namespace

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

    case WM_QUERYENDSESSION:
      // A file half rewritten is no state to leave the user's session in.
      return runningActions_ > 0 ? FALSE : TRUE;

    case WM_ENDSESSION:
      // Windows ends the session even so (the user chose to, or it was forced): the
      // process ends after this returns, and the journal beside the file lets the next
      // start finish the work.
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
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // With Alt held, Enter comes as a system key; every other system key (Alt+F4,
      // the menu keys) keeps its usual path.
      if (message == WM_SYSKEYDOWN && wParam != VK_RETURN) break;
      if (wParam == VK_TAB) {
        form->FocusNextControl(edit, ::GetKeyState(VK_SHIFT) < 0);
        return 0;
      }
      WORD key = static_cast<WORD>(wParam);
      form->EditPasswordKeyDown(key);
      if (key == 0) {
        DropQueuedEnterCharacter(edit, message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR);
        return 0;
      }
      break;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      // A tab moves the focus and is no character of the password. An Enter whose
      // action is running (the field is hidden then) was used up by that action.
      if (message == WM_CHAR && wParam == L'\t') return 0;
      if (IsEnterCharacter(wParam) && form->busy_) return 0;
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
        RECT* client =
            wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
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
