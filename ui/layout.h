#pragma once
// Where each control of the main window stands for a given client-area size. At the
// design size (750 × 326) the controls stand as designed; on resizing, each control
// keeps its distance to the client edges it follows.
namespace ferrox {

struct ControlRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  constexpr int Right() const { return left + width; }
  constexpr int Bottom() const { return top + height; }
  bool operator==(const ControlRect&) const = default;
};

struct WindowLayout {
  ControlRect listBoxFiles;
  ControlRect progressBarFile;
  ControlRect editPassword;
  ControlRect buttonCrypt;
  ControlRect buttonDecrypt;
  ControlRect buttonOpen;
  ControlRect progressBarAll;
  ControlRect statusBar1;

  bool operator==(const WindowLayout&) const = default;
};

inline constexpr int kDesignClientWidth = 750;
inline constexpr int kDesignClientHeight = 326;
// The smallest outer size the user may drag the window to.
inline constexpr int kMinimumWindowWidth = 400;
inline constexpr int kMinimumWindowHeight = 200;

// Below the design size, controls that follow both opposite edges shrink; their width
// and height never go below zero, and controls may overlap.
WindowLayout LayoutForClientSize(int clientWidth, int clientHeight);

}  // namespace ferrox
