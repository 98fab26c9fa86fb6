#include <gtest/gtest.h>

#include "platform/Tray.h"

namespace {

using platform::PixmapFromRgba;

TEST(TrayPixmap, RgbaRowsBecomeArgbInNetworkOrderWithoutTheRowPadding) {
  // Two pixels a row, rows 12 bytes apart (4 bytes of padding); one 3-channel picture of the same colours.
  std::uint8_t const rgba[] = {0x10, 0x20, 0x30, 0x40, 0x11, 0x21, 0x31, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE,
                               0x12, 0x22, 0x32, 0x00, 0x13, 0x23, 0x33, 0x80, 0xEE, 0xEE, 0xEE, 0xEE};
  auto const pixmap = PixmapFromRgba(rgba, 2, 2, 12, 4);
  EXPECT_EQ(pixmap.width, 2);
  EXPECT_EQ(pixmap.height, 2);
  EXPECT_EQ(pixmap.argb, (std::vector<std::uint8_t>{0x40, 0x10, 0x20, 0x30, 0xFF, 0x11, 0x21, 0x31,  //
                                                    0x00, 0x12, 0x22, 0x32, 0x80, 0x13, 0x23, 0x33}));
  std::uint8_t const rgb[] = {0x10, 0x20, 0x30, 0x11, 0x21, 0x31};
  EXPECT_EQ(PixmapFromRgba(rgb, 2, 1, 6, 3).argb,
            (std::vector<std::uint8_t>{0xFF, 0x10, 0x20, 0x30, 0xFF, 0x11, 0x21, 0x31}));
  // Rows shorter than the width say, or an odd channel count, give no picture rather than a wrong one.
  EXPECT_TRUE(PixmapFromRgba(rgba, 4, 2, 12, 4).argb.empty());
  EXPECT_TRUE(PixmapFromRgba(rgba, 2, 2, 12, 2).argb.empty());
}

TEST(TrayPixmap, MenuLabelsKeepTheirUnderscores) {
  EXPECT_EQ(platform::DbusMenuLabel(L"隐藏/显示(F10)"), "隐藏/显示(F10)");
  EXPECT_EQ(platform::DbusMenuLabel(L"a_b__c"), "a__b____c");
}

}  // namespace
