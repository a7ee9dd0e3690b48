#pragma once
// The look of the window: the least of a style manager that the program needs. A style
// is chosen by name before the window is created; the window draws itself and its
// controls with the style active then.
#include <windows.h>

#include <string_view>

namespace ferrox {

// The built-in dark look.
inline constexpr std::u16string_view kAmakritsStyleName = u"Amakrits";
// The system's own look of the controls, with the window's own colours.
inline constexpr std::u16string_view kWindowsStyleName = u"Windows";

// Colours of a look. A style with `themed` false leaves the controls to the system's
// drawing and the window to its own settings.
struct StyleColors {
  bool themed = false;
  COLORREF window = RGB(0, 0, 0);
  COLORREF surface = RGB(0, 0, 0);
  COLORREF text = RGB(0, 0, 0);
  COLORREF mutedText = RGB(0, 0, 0);
  COLORREF accent = RGB(0, 0, 0);
  COLORREF buttonFace = RGB(0, 0, 0);
  COLORREF buttonHot = RGB(0, 0, 0);
  COLORREF buttonPressed = RGB(0, 0, 0);
  COLORREF buttonDisabled = RGB(0, 0, 0);
  COLORREF disabledText = RGB(0, 0, 0);
  COLORREF border = RGB(0, 0, 0);
  COLORREF selection = RGB(0, 0, 0);
  COLORREF selectionText = RGB(0, 0, 0);
};

// Makes the named style the active one. An unknown name keeps the current look and,
// when `showErrorDialog` is true, says so in the standard error box.
bool TrySetStyle(std::u16string_view name, bool showErrorDialog = true);
// The active look; the system's look until a style has been set.
const StyleColors& ActiveStyle();

// Drawing of the themed controls.
struct ListColors {
  COLORREF back;
  COLORREF text;
  COLORREF selectedBack;
  COLORREF selectedText;
  COLORREF disabledText;
  bool focusRectangle;
};
// A flat button: face, edge and caption (in the button's own font) by its state.
void PaintFlatButton(const DRAWITEMSTRUCT& item, const StyleColors& colors, bool hot);
// One entry of an owner-drawn list holding its strings; text wider than the list is cut.
void PaintListItem(const DRAWITEMSTRUCT& item, const ListColors& colors);
// A status bar of empty panels with the given right edges.
void PaintStatusBar(HWND statusBar, HDC dc, const StyleColors& colors, const int* panelRights, int panelCount);
// The one-pixel frame of a bordered edit.
void PaintEditFrame(HWND edit, const StyleColors& colors, bool focused);

}  // namespace ferrox
