/*
 * Keeps the active look as a pointer to one of two constant colour tables, switched by name
 * through TrySetStyle and read through ActiveStyle. The painters draw owner-drawn buttons, list
 * items, the status bar and edit frames only from the colours passed to them. Each fill or frame
 * creates a temporary solid brush, which UniqueGdiObject releases at the end of scope.
 * SelectedFont puts the control's font into the DC only for the duration of text drawing.
 */
#include "ui/win32/style.h"

#include <string>
#include <vector>

#include "platform/win32/application.h"
#include "platform/win32/unique_handle.h"

namespace ferrox {
namespace {

using win32::UniqueGdiObject;

// "Amakrits": dark blue-grey surfaces, light text, a cool blue accent.
constexpr StyleColors kAmakrits = {
    /*themed=*/true,
    /*window=*/RGB(0x1C, 0x23, 0x2C),
    /*surface=*/RGB(0x25, 0x2E, 0x3A),
    /*text=*/RGB(0xE6, 0xEB, 0xF2),
    /*mutedText=*/RGB(0x8C, 0x99, 0xAB),
    /*accent=*/RGB(0x4D, 0xA3, 0xE0),
    /*buttonFace=*/RGB(0x33, 0x47, 0x5C),
    /*buttonHot=*/RGB(0x3E, 0x57, 0x71),
    /*buttonPressed=*/RGB(0x2A, 0x3A, 0x4B),
    /*buttonDisabled=*/RGB(0x24, 0x2B, 0x34),
    /*disabledText=*/RGB(0x58, 0x63, 0x71),
    /*border=*/RGB(0x3A, 0x47, 0x57),
    /*selection=*/RGB(0x35, 0x6A, 0x9A),
    /*selectionText=*/RGB(0xFF, 0xFF, 0xFF),
};

// Value-initialised: `themed` is false and every colour is black, the table the header describes
// as leaving drawing to the system.
constexpr StyleColors kWindowsLook{};

// A function-local static, so the pointer is the Windows look before any TrySetStyle call. It is
// returned by reference so TrySetStyle can reassign it.
const StyleColors*& Active() {
  static const StyleColors* active = &kWindowsLook;
  return active;
}

void Fill(HDC dc, const RECT& rect, COLORREF color) {
  const UniqueGdiObject brush(::CreateSolidBrush(color));
  ::FillRect(dc, &rect, static_cast<HBRUSH>(brush.Get()));
}

void Frame(HDC dc, const RECT& rect, COLORREF color) {
  const UniqueGdiObject brush(::CreateSolidBrush(color));
  ::FrameRect(dc, &rect, static_cast<HBRUSH>(brush.Get()));
}

// The buffer size is the length plus one for the terminator. The returned string uses `copied`, so
// zero or failure gives an empty string.
std::wstring WindowText(HWND window) {
  std::vector<wchar_t> buffer(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1);
  const int copied = ::GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

// Selects the control's own font into the DC for the life of the object.
class SelectedFont {
 public:
  // `old_` is whatever SelectObject returned; when it is null, the destructor restores nothing.
  SelectedFont(HDC dc, HWND control)
      : dc_(dc), old_(::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)))) {}
  ~SelectedFont() {
    if (old_ != nullptr) ::SelectObject(dc_, old_);
  }
  // A copy would restore the old font a second time.
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace

// Exact, case-sensitive comparison; an unknown name leaves Active() unchanged and returns false.
bool TrySetStyle(std::u16string_view name, bool showErrorDialog) {
  if (name == kAmakritsStyleName) {
    Active() = &kAmakrits;
    return true;
  }
  if (name == kWindowsStyleName) {
    Active() = &kWindowsLook;
    return true;
  }
  if (showErrorDialog) win32::ShowErrorMessage(u"Стиль «" + std::u16string(name) + u"» не найден.");
  return false;
}

const StyleColors& ActiveStyle() { return *Active(); }

void PaintFlatButton(const DRAWITEMSTRUCT& item, const StyleColors& colors, bool hot) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  // A disabled button is never pressed or lit, even when the item state includes ODS_SELECTED.
  const bool pressed = !disabled && (item.itemState & ODS_SELECTED) != 0;
  const bool lit = !disabled && (hot || pressed);

  // Disabled outranks pressed, which outranks hot: hot and pressed together give buttonPressed.
  COLORREF face = colors.buttonFace;
  if (disabled) {
    face = colors.buttonDisabled;
  } else if (pressed) {
    face = colors.buttonPressed;
  } else if (hot) {
    face = colors.buttonHot;
  }
  Fill(dc, rect, face);
  Frame(dc, rect, lit ? colors.accent : colors.border);
  if (!disabled) {
    // An accent line along the bottom marks the buttons that can be pressed.
    const RECT line{rect.left + 1, rect.bottom - 3, rect.right - 1, rect.bottom - 1};
    Fill(dc, line, colors.accent);
  }

  const SelectedFont font(dc, item.hwndItem);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, disabled ? colors.disabledText : colors.text);
  RECT textRect = rect;
  // Keeps the caption clear of the accent line; a pressed button shifts the text one pixel right
  // and down.
  textRect.bottom -= 2;
  if (pressed) ::OffsetRect(&textRect, 1, 1);
  std::wstring caption = WindowText(item.hwndItem);
  ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void PaintListItem(const DRAWITEMSTRUCT& item, const ListColors& colors) {
  HDC dc = item.hDC;
  const RECT rect = item.rcItem;
  // itemID is -1 when an empty list is drawn, so only the background is filled.
  if (item.itemID == static_cast<UINT>(-1)) {
    Fill(dc, rect, colors.back);
    return;
  }
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  Fill(dc, rect, selected ? colors.selectedBack : colors.back);

  // A zero or negative result, as on error, skips the text but still allows the focus rectangle.
  const auto length = ::SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
  if (length > 0) {
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
    const auto copied = ::SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
    if (copied > 0) {
      const SelectedFont font(dc, item.hwndItem);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, disabled ? colors.disabledText : selected ? colors.selectedText : colors.text);
      RECT textRect = rect;
      textRect.left += 3;
      // Cut at the right edge, as a list without horizontal scrolling shows it.
      ::DrawTextW(dc, text.data(), static_cast<int>(copied), &textRect,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  // Drawn last, over the text, and only when the colours ask for it.
  if (colors.focusRectangle && (item.itemState & ODS_FOCUS) != 0) ::DrawFocusRect(dc, &rect);
}

// `panelRights` must hold `panelCount` client x coordinates. Each divider is one pixel wide just
// left of its edge: an edge at 200 fills x 199, from 4 px below the top to 3 px above the bottom.
void PaintStatusBar(HWND statusBar, HDC dc, const StyleColors& colors, const int* panelRights, int panelCount) {
  RECT client;
  ::GetClientRect(statusBar, &client);
  Fill(dc, client, colors.window);
  const RECT topLine{client.left, client.top, client.right, client.top + 1};
  Fill(dc, topLine, colors.border);
  for (int i = 0; i < panelCount; ++i) {
    const RECT divider{panelRights[i] - 1, client.top + 4, panelRights[i], client.bottom - 3};
    Fill(dc, divider, colors.border);
  }
  // A size grip of dots in the corner.
  for (int row = 0; row < 3; ++row) {
    // Row r holds r+1 dots, 2 by 2 pixels on a 4-pixel pitch. Row 0 has one dot at y = bottom-12,
    // and row 2 has three dots at y = bottom-4, forming a triangle in the bottom-right corner.
    for (int column = 0; column <= row; ++column) {
      const int x = client.right - 4 - 4 * column;
      const int y = client.bottom - 4 - 4 * (2 - row);
      const RECT dot{x - 2, y - 2, x, y};
      Fill(dc, dot, colors.mutedText);
    }
  }
}

void PaintEditFrame(HWND edit, const StyleColors& colors, bool focused) {
  // The window DC covers the non-client area where the border lies; it is released at the end.
  HDC dc = ::GetWindowDC(edit);
  if (dc == nullptr) return;
  RECT rect;
  ::GetWindowRect(edit, &rect);
  ::OffsetRect(&rect, -rect.left, -rect.top);
  Frame(dc, rect, focused ? colors.accent : colors.border);
  ::ReleaseDC(edit, dc);
}

}  // namespace ferrox
