#include "ui/layout.h"

#include <gtest/gtest.h>

namespace ferrox {
namespace {

TEST(Layout, DesignSizeGivesTheDesignedRectangles) {
  const WindowLayout l = LayoutForClientSize(750, 326);
  EXPECT_EQ(l.listBoxFiles, (ControlRect{0, 0, 750, 196}));
  EXPECT_EQ(l.progressBarFile, (ControlRect{8, 209, 734, 45}));
  EXPECT_EQ(l.editPassword, (ControlRect{8, 216, 734, 32}));
  EXPECT_EQ(l.buttonCrypt, (ControlRect{8, 260, 241, 41}));
  EXPECT_EQ(l.buttonDecrypt, (ControlRect{255, 260, 241, 41}));
  EXPECT_EQ(l.buttonOpen, (ControlRect{502, 260, 241, 41}));
  EXPECT_EQ(l.progressBarAll, (ControlRect{8, 260, 734, 41}));
  EXPECT_EQ(l.statusBar1, (ControlRect{0, 307, 750, 19}));
}

TEST(Layout, PairsShareTheirPlace) {
  for (int height : {326, 500, 200}) {
    const WindowLayout l = LayoutForClientSize(750, height);
    // The file bar covers the password band, the batch bar the band of the buttons.
    EXPECT_LE(l.progressBarFile.top, l.editPassword.top);
    EXPECT_GE(l.progressBarFile.Bottom(), l.editPassword.Bottom());
    EXPECT_EQ(l.progressBarAll.top, l.buttonCrypt.top);
    EXPECT_EQ(l.progressBarAll.Bottom(), l.buttonCrypt.Bottom());
    EXPECT_EQ(l.progressBarAll.left, l.buttonCrypt.left);
    // As designed, the batch bar ends one pixel short of Open's right edge.
    EXPECT_EQ(l.progressBarAll.Right() + 1, l.buttonOpen.Right());
  }
}

TEST(Layout, ResizingFollowsTheEdges) {
  struct Size {
    int width;
    int height;
  };
  for (const Size size : {Size{750, 326}, Size{1000, 326}, Size{750, 600}, Size{1280, 900}, Size{760, 330}}) {
    const WindowLayout l = LayoutForClientSize(size.width, size.height);
    const int dw = size.width - 750;
    const int dh = size.height - 326;
    // The list takes up the height; its bottom stays 130 px above the client bottom.
    EXPECT_EQ(l.listBoxFiles, (ControlRect{0, 0, size.width, size.height - 130}));
    EXPECT_EQ(l.listBoxFiles.Bottom(), size.height - 130);
    // Everything below moves with the bottom edge.
    EXPECT_EQ(l.progressBarFile, (ControlRect{8, 209 + dh, 734 + dw, 45}));
    EXPECT_EQ(l.editPassword, (ControlRect{8, 216 + dh, 734 + dw, 32}));
    // Only Encrypt widens; Decrypt and Open keep 241 × 41 and move right.
    EXPECT_EQ(l.buttonCrypt, (ControlRect{8, 260 + dh, 241 + dw, 41}));
    EXPECT_EQ(l.buttonDecrypt, (ControlRect{255 + dw, 260 + dh, 241, 41}));
    EXPECT_EQ(l.buttonOpen, (ControlRect{502 + dw, 260 + dh, 241, 41}));
    EXPECT_EQ(l.progressBarAll, (ControlRect{8, 260 + dh, 734 + dw, 41}));
    EXPECT_EQ(l.statusBar1, (ControlRect{0, size.height - 19, size.width, 19}));
  }
}

TEST(Layout, BelowTheDesignSizeNothingGetsANegativeSize) {
  for (int width : {0, 5, 100, 384, 500, 749}) {
    for (int height : {0, 10, 120, 161, 325}) {
      const WindowLayout l = LayoutForClientSize(width, height);
      for (const ControlRect& r : {l.listBoxFiles, l.progressBarFile, l.editPassword, l.buttonCrypt, l.buttonDecrypt,
                                   l.buttonOpen, l.progressBarAll, l.statusBar1}) {
        EXPECT_GE(r.width, 0) << width << "x" << height;
        EXPECT_GE(r.height, 0) << width << "x" << height;
      }
      // Decrypt and Open keep their size and their distance to the right edge.
      EXPECT_EQ(l.buttonOpen.Right(), width - 7);
      EXPECT_EQ(l.buttonDecrypt.width, 241);
      EXPECT_EQ(l.statusBar1.Bottom(), height);
    }
  }
}

}  // namespace
}  // namespace ferrox
