/*
 * Subclasses a standard button so that its mouse input is handled here rather than by the button.
 * A left press captures the mouse and shows the pushed look, and moving the pointer updates that
 * look. A release inside an enabled button sends BN_CLICKED to the parent. The caller-owned
 * SpeedButtonState holds `tracking` (a press is in progress) and `hot` (the pointer is over the
 * button), and every handler reads or writes it until WM_NCDESTROY removes the subclass. Losing
 * capture, or being disabled during a press, cancels it without a click.
 */
#include "ui/win32/speed_button.h"

#include <commctrl.h>
#include <windowsx.h>

namespace ferrox {
namespace {

constexpr UINT_PTR kSubclassId = 0x5342;  // "SB"

// Mouse lParam holds client coordinates, which can be negative while captured; GET_X_LPARAM keeps
// the sign, so x = -5 tests as outside.
bool PointerInside(HWND button, LPARAM lParam) {
  RECT client;
  ::GetClientRect(button, &client);
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return ::PtInRect(&client, point) != FALSE;
}

void SetPushed(HWND button, bool pushed) {
  // Reads the current state first so that BM_SETSTATE, which repaints, is sent only when the state
  // actually changes.
  const bool isPushed = (::SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  if (isPushed != pushed) ::SendMessageW(button, BM_SETSTATE, pushed ? TRUE : FALSE, 0);
}

// Builds the same WM_COMMAND a button sends on its own: the control id and BN_CLICKED in wParam,
// the handle in lParam.
void NotifyClick(HWND button) {
  ::SendMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// The button's own handling of the mouse would take the focus, and a button that
// loses the focus while pressed drops the click; so the mouse is handled here.
LRESULT CALLBACK SpeedButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR refData) {
  auto* state = reinterpret_cast<SpeedButtonState*>(refData);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Returns 0 without calling DefSubclassProc, so the button never sees the press and never
      // takes the focus.
      if (::IsWindowEnabled(button)) {
        state->tracking = true;
        ::SetCapture(button);
        SetPushed(button, true);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (!state->hot) {
        state->hot = true;
        // Requests one WM_MOUSELEAVE; `hot` stays set until then, so the request is made once per
        // entry.
        TRACKMOUSEEVENT track{static_cast<DWORD>(sizeof(track)), TME_LEAVE, button, 0};
        ::TrackMouseEvent(&track);
        ::InvalidateRect(button, nullptr, FALSE);
      }
      // While the mouse is captured, the button pops up when dragged off and goes back down when
      // dragged back on.
      if (state->tracking) SetPushed(button, PointerInside(button, lParam));
      return 0;
    case WM_MOUSELEAVE:
      state->hot = false;
      ::InvalidateRect(button, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      // A release without a press that started here, such as one dragged in from elsewhere, is
      // ignored.
      if (!state->tracking) return 0;
      const bool inside = PointerInside(button, lParam);
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED, so that handler finds
      // nothing to cancel.
      state->tracking = false;
      ::ReleaseCapture();
      SetPushed(button, false);
      if (inside && ::IsWindowEnabled(button)) NotifyClick(button);
      return 0;
    }
    // Capture taken by another window during a press cancels the press with no click.
    case WM_CAPTURECHANGED:
      if (state->tracking) {
        state->tracking = false;
        SetPushed(button, false);
      }
      return 0;
    case WM_ENABLE:
      if (wParam == FALSE && state->tracking) {
        state->tracking = false;
        if (::GetCapture() == button) ::ReleaseCapture();
        SetPushed(button, false);
      }
      // Falls through to DefSubclassProc so the button still handles the enable change itself.
      break;
    case BM_CLICK:
      // The same enabled rule as a mouse click, with the notification sent directly.
      if (::IsWindowEnabled(button)) NotifyClick(button);
      return 0;
    case WM_SETFOCUS:
      // Not reached through the mouse; should anything else give it the focus, the
      // focus goes back where it came from.
      if (wParam != 0 && ::IsWindow(reinterpret_cast<HWND>(wParam))) ::SetFocus(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(button, &SpeedButtonProc, kSubclassId);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(button, message, wParam, lParam);
}

}  // namespace

// Returns false when the subclass cannot be installed.
bool MakeSpeedButton(HWND button, SpeedButtonState* state) {
  return ::SetWindowSubclass(button, &SpeedButtonProc, kSubclassId, reinterpret_cast<DWORD_PTR>(state)) != FALSE;
}

}  // namespace ferrox
