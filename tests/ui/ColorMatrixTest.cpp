#include <gtest/gtest.h>

#include "ui/ColorMatrix.h"

namespace {

TEST(BrightenForHover, LiftsColourAndKeepsAlpha) {
  struct Case {
    std::uint32_t pixel, expected;
  };
  static constexpr Case kCases[] = {
      {0xFFFFFFFF, 0xFFFFFFFF},  // white stays white
      {0xFF000000, 0xFF0D0D0D},  // black becomes 0.05
      {0x00000000, 0x00000000},  // transparent stays transparent
      {0xFF808080, 0xFF939393},  // 0.502 × 1.05 + 0.05 = 0.577, 147 of 255
      {0x80400000, 0x804A0606},  // half alpha: the straight colour is brightened, then premultiplied again
  };
  for (auto const& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
    EXPECT_EQ(ui::BrightenForHover(c.pixel), c.expected);
  }
}

}  // namespace
