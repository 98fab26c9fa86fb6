/*
 * Checks PNG loading by resource number: 60002 decodes as a 2 by 2 picture, 60000 and 59999 give
 * no image, and 60001 gives an image in error state. A holder that fails a load drops any picture
 * it held.
 */
#include <gtest/gtest.h>

#include "ui/Image.h"

namespace {

TEST(LoadPngImage, DecodesOrGivesNoneOrAnImageInErrorState) {
  auto const tiny = ui::LoadPngImage(60002);
  ASSERT_TRUE(tiny);
  EXPECT_TRUE(tiny->IsOk());
  EXPECT_EQ(tiny->GetWidth(), 2);
  EXPECT_EQ(tiny->GetHeight(), 2);
  EXPECT_FALSE(ui::LoadPngImage(60000)) << "an empty resource";
  EXPECT_FALSE(ui::LoadPngImage(59999)) << "no such resource";
  auto const damaged = ui::LoadPngImage(60001);
  ASSERT_TRUE(damaged) << "a damaged picture still gives an image";
  EXPECT_FALSE(damaged->IsOk());
  EXPECT_EQ(damaged->GetWidth(), 0);
}

TEST(CGdiPlusBitmapResource, IsEmptyAfterAFailedLoad) {
  ui::CGdiPlusBitmapResource holder;
  EXPECT_TRUE(holder.LoadPng(60002));
  EXPECT_TRUE(holder.m_pImage);
  for (std::uint16_t bad : {60001, 60000, 59999}) {
    SCOPED_TRACE(bad);
    // Each round first reloads the good picture, so the failed load is what clears it.
    EXPECT_TRUE(holder.LoadPng(60002));
    EXPECT_FALSE(holder.LoadPng(bad));
    EXPECT_FALSE(holder.m_pImage) << "the first picture is not kept";
  }
  // A second Clear on an already empty holder must also pass.
  holder.Clear();
  holder.Clear();
}

}  // namespace
