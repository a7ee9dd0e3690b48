#pragma once
// The look of the window: the least of a style manager that the program needs. A style
// is chosen by name before the window is created; the window draws itself with the
// active style.
#include <windows.h>

#include <string_view>

namespace ferrox {

inline constexpr std::u16string_view kAmakritsStyleName = u"Amakrits";

// Colours and fonts of a look. A style with `themed` false leaves the controls to the
// system's own drawing.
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
// when `showErrorDialog` is true, shows the error in the standard error box.
bool TrySetStyle(std::u16string_view name, bool showErrorDialog = true);
// The active look; the default (not themed) until a style has been set.
const StyleColors& ActiveStyle();

}  // namespace ferrox
