#pragma once
// Inside Unit1: what the parts of TFormFerrox share (its controls, fonts and brushes,
// and a few settings). Not for use outside ui/win32.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/unique_handle.h"
#include "ui/win32/Unit1.h"
#include "ui/win32/speed_button.h"
#include "ui/win32/style.h"

namespace ferrox {
namespace form_detail {

inline constexpr wchar_t kPasswordMaskCharacter = L'*';
inline constexpr int kListItemHeight = 13;
inline constexpr int kStatusPanelWidth = 50;
inline constexpr int kStatusPanelRights[] = {kStatusPanelWidth, 2 * kStatusPanelWidth};

inline constexpr UINT_PTR kEditSubclassId = 1;
inline constexpr UINT_PTR kListSubclassId = 2;
inline constexpr UINT_PTR kStatusSubclassId = 3;

struct MenuTraits {
  using Handle = HMENU;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::DestroyMenu(h); }
};
using UniqueMenu = win32::UniqueResource<MenuTraits>;

inline bool CanTakeFocus(HWND control) {
  return control != nullptr && ::IsWindowVisible(control) && ::IsWindowEnabled(control);
}

}  // namespace form_detail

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
  form_detail::UniqueMenu popup;
  win32::UniqueGdiObject formFont;
  win32::UniqueGdiObject listFont;
  win32::UniqueGdiObject editFont;
  win32::UniqueGdiObject buttonFont;
  win32::UniqueGdiObject windowBrush;
  win32::UniqueGdiObject surfaceBrush;
  SpeedButtonState cryptState;
  SpeedButtonState decryptState;
  SpeedButtonState openState;
  HWND lastFocus = nullptr;
  // What keeps the default password from being read, until the window tells it.
  std::optional<std::u16string> settingProblem;
  // Set when the object itself destroys the window: that ends no message loop.
  bool quietDestroy = false;

  SpeedButtonState* StateOf(HWND button) {
    if (button == crypt) return &cryptState;
    if (button == decrypt) return &decryptState;
    if (button == open) return &openState;
    return nullptr;
  }
};

}  // namespace ferrox
