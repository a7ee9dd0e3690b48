#include "ui/layout.h"

#include <algorithm>

namespace ferrox {
namespace {

// The design rectangles; all distances to the edges derive from these.
constexpr ControlRect kListBoxFiles{0, 0, 750, 196};
constexpr ControlRect kProgressBarFile{8, 209, 734, 45};
constexpr ControlRect kEditPassword{8, 216, 734, 32};
constexpr ControlRect kButtonCrypt{8, 260, 241, 41};
constexpr ControlRect kButtonDecrypt{255, 260, 241, 41};
constexpr ControlRect kButtonOpen{502, 260, 241, 41};
constexpr ControlRect kProgressBarAll{8, 260, 734, 41};
constexpr ControlRect kStatusBar1{0, 307, 750, 19};

constexpr int RightGap(const ControlRect& r) { return kDesignClientWidth - r.Right(); }
constexpr int BottomGap(const ControlRect& r) { return kDesignClientHeight - r.Bottom(); }

// Follows the left, right and bottom edges: stretches with the width, keeps its height.
ControlRect LeftRightBottom(const ControlRect& design, int width, int height) {
  const int newWidth = std::max(0, width - design.left - RightGap(design));
  return {design.left, height - BottomGap(design) - design.height, newWidth, design.height};
}

// Follows the right and bottom edges only: keeps its size and moves.
ControlRect RightBottom(const ControlRect& design, int width, int height) {
  return {width - RightGap(design) - design.width, height - BottomGap(design) - design.height, design.width,
          design.height};
}

}  // namespace

WindowLayout LayoutForClientSize(int clientWidth, int clientHeight) {
  const int width = std::max(0, clientWidth);
  const int height = std::max(0, clientHeight);
  WindowLayout layout;
  // Aligned to the top at full width; its bottom edge keeps its distance to the client
  // bottom, so the list alone takes up a change of height.
  layout.listBoxFiles = {0, 0, width, std::max(0, height - BottomGap(kListBoxFiles))};
  layout.progressBarFile = LeftRightBottom(kProgressBarFile, width, height);
  layout.editPassword = LeftRightBottom(kEditPassword, width, height);
  layout.buttonCrypt = LeftRightBottom(kButtonCrypt, width, height);
  layout.buttonDecrypt = RightBottom(kButtonDecrypt, width, height);
  layout.buttonOpen = RightBottom(kButtonOpen, width, height);
  layout.progressBarAll = LeftRightBottom(kProgressBarAll, width, height);
  layout.statusBar1 = {0, height - kStatusBar1.height, width, kStatusBar1.height};
  return layout;
}

}  // namespace ferrox
