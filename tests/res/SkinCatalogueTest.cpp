// The skin's pictures as the program finds them in its resource bundle: every catalogued id, at its
// exact size and format, and the few pixels the windows rely on.
#include <zlib.h>

#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Resource.h"

namespace {

constexpr int kPngHeaderSize = 8 + 8 + 13;

std::uint32_t BigEndian32(std::string const& bytes, std::size_t at) {
  auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
  };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

std::uint32_t LittleEndian(std::string const& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct PngHeader {
  std::uint32_t width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
};

// The IHDR chunk, which a PNG file must carry first, right after its signature.
std::optional<PngHeader> ReadPngHeader(std::string const& png) {
  if (png.size() < kPngHeaderSize || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  if (BigEndian32(png, 8) != 13 || png.compare(12, 4, "IHDR") != 0) return std::nullopt;
  return PngHeader{BigEndian32(png, 16), BigEndian32(png, 20), static_cast<unsigned char>(png[24]),
                   static_cast<unsigned char>(png[25]), static_cast<unsigned char>(png[28])};
}

// The value a PNG row filter adds back to a byte, from its left, upper and upper-left neighbours.
int Predictor(int filter, int left, int up, int upLeft) {
  switch (filter) {
    case 1:
      return left;
    case 2:
      return up;
    case 3:
      return (left + up) / 2;
    case 4: {
      int const p = left + up - upLeft, pa = std::abs(p - left), pb = std::abs(p - up),
                pc = std::abs(p - upLeft);
      return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
    }
    default:
      return 0;
  }
}

// RGBA pixels of an 8-bit, non-interlaced RGBA PNG, rows top down; empty when it cannot be read.
std::vector<std::uint8_t> DecodeRgba(std::string const& png) {
  auto const header = ReadPngHeader(png);
  if (!header || header->depth != 8 || header->colourType != 6 || header->interlace != 0) return {};
  std::string compressed;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    std::uint32_t const length = BigEndian32(png, at);
    if (png.compare(at + 4, 4, "IDAT") == 0) compressed += png.substr(at + 8, length);
    at += 12 + length;
  }
  std::size_t const stride = header->width * 4;
  std::vector<std::uint8_t> raw(header->height * (stride + 1));
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<Bytef const*>(compressed.data()),
                 compressed.size()) != Z_OK ||
      rawSize != raw.size())
    return {};
  std::vector<std::uint8_t> pixels(header->height * stride);
  for (std::size_t y = 0; y < header->height; ++y) {
    std::uint8_t const filter = raw[y * (stride + 1)];
    for (std::size_t i = 0; i < stride; ++i) {
      int const left = i >= 4 ? pixels[y * stride + i - 4] : 0;
      int const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      int const upLeft = y > 0 && i >= 4 ? pixels[(y - 1) * stride + i - 4] : 0;
      pixels[y * stride + i] =
          static_cast<std::uint8_t>(raw[y * (stride + 1) + 1 + i] + Predictor(filter, left, up, upLeft));
    }
  }
  return pixels;
}

struct Picture {
  int id, width, height;
};

// Every PNG picture of the skin with its size in pixels.
// clang-format off
constexpr Picture kCatalogue[] = {
    {203, 203, 30}, {172, 1, 30},   {206, 92, 30},                                   // title bar
    {207, 28, 26},  {208, 28, 26},  {227, 28, 26},  {220, 28, 26}, {213, 28, 26},   // close, maximise
    {228, 28, 26},  {221, 28, 26},  {217, 28, 26},  {229, 28, 26}, {209, 28, 26},   // restore, minimise
    {210, 28, 26},  {230, 28, 26},
    {211, 59, 24},  {212, 59, 24},  {231, 59, 24},                                   // re-select server
    {223, 97, 24},  {215, 97, 24},  {233, 97, 24},                                   // boss key
    {224, 86, 24},  {214, 86, 24},  {234, 86, 24},                                   // full screen
    {226, 78, 24},  {219, 78, 24},  {236, 78, 24},                                   // refresh
    {252, 78, 24},  {253, 78, 24},  {261, 78, 24},                                   // clear cache
    {275, 1, 1},    {276, 23, 23},  {277, 23, 23},  {278, 23, 23}, {279, 23, 23},   // mask window
    {304, 256, 110}, {314, 82, 34}, {313, 82, 34},  {312, 82, 34}, {311, 82, 34},   // message box
    {316, 9, 8},
    {330, 110, 34}, {331, 110, 34}, {332, 110, 34}, {333, 110, 34},                  // the game's stopped page
    {319, 1114, 723},                                                                // splash
    {320, 27, 30},  {321, 27, 30},  {322, 27, 30},  {323, 28, 31}, {324, 28, 31},   // login popup
    {325, 28, 31},
};
// clang-format on

TEST(SkinCatalogue, EveryPictureIsAnRgbaPngOfItsSize) {
  static_assert(std::size(kCatalogue) == 52);
  for (auto const& picture : kCatalogue) {
    SCOPED_TRACE(picture.id);
    auto const png = platform::FindResource("PNG", picture.id);
    ASSERT_TRUE(png.has_value());
    auto const header = ReadPngHeader(*png);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->width, static_cast<std::uint32_t>(picture.width));
    EXPECT_EQ(header->height, static_cast<std::uint32_t>(picture.height));
    EXPECT_EQ(header->depth, 8);
    EXPECT_EQ(header->colourType, 6);
    EXPECT_FALSE(DecodeRgba(*png).empty());
  }
}

TEST(SkinCatalogue, IdsOutsideTheCatalogueAreAbsent) {
  // 318 is a bitmap, never a PNG; the icons are not PNG resources either.
  for (int id : {318, 180, 273, 283, 0, 999})
    EXPECT_FALSE(platform::FindResource("PNG", id).has_value()) << id;
  EXPECT_FALSE(platform::FindResource("BITMAP", 319).has_value());
  EXPECT_FALSE(platform::FindResource("ICON", "180-20").has_value());
}

TEST(SkinCatalogue, MaskTileIsOneBlackPixelWithAlpha230) {
  auto const pixels = DecodeRgba(platform::FindResource("PNG", 275).value_or(""));
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 0, 0, 230}));
}

TEST(SkinCatalogue, SplashIsTransparentAroundAndOpaqueUnderThePopup) {
  constexpr int kWidth = 1114, kHeight = 723;
  auto const pixels = DecodeRgba(platform::FindResource("PNG", 319).value_or(""));
  ASSERT_EQ(pixels.size(), std::size_t{kWidth} * kHeight * 4);
  auto alpha = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4 + 3]; };
  for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
    EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
  // The popup's header band is see-through, so the splash must fill the popup's whole rectangle.
  int holes = 0;
  for (int y = 194; y < 194 + 470; ++y)
    for (int x = 353; x < 353 + 705; ++x) holes += alpha(x, y) != 255;
  EXPECT_EQ(holes, 0);
}

class PopupBitmap : public ::testing::Test {
 protected:
  static constexpr int kWidth = 739, kHeight = 471, kStride = (kWidth * 3 + 3) / 4 * 4;
  static constexpr std::uint32_t kKey = 0x00FF00;

  void SetUp() override {
    auto const found = platform::FindResource("BITMAP", 318);
    ASSERT_TRUE(found.has_value());
    bmp = *found;
  }
  // 0xRRGGBB of a pixel, rows counted from the top of the picture.
  std::uint32_t Pixel(int x, int y) const {
    std::size_t const row = static_cast<std::size_t>(kHeight - 1 - y);
    std::size_t const at = LittleEndian(bmp, 10, 4) + row * kStride + static_cast<std::size_t>(x) * 3;
    return LittleEndian(bmp, at, 3);
  }
  int KeyPixelsIn(int left, int top, int width, int height) const {
    int count = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x) count += Pixel(x, y) == kKey;
    return count;
  }

  std::string bmp;
};

TEST_F(PopupBitmap, IsA24BitBottomUpBitmapOf739x471) {
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(LittleEndian(bmp, 2, 4), bmp.size());
  EXPECT_EQ(LittleEndian(bmp, 14, 4), 40u);  // BITMAPINFOHEADER
  EXPECT_EQ(LittleEndian(bmp, 18, 4), static_cast<std::uint32_t>(kWidth));
  EXPECT_EQ(LittleEndian(bmp, 22, 4), static_cast<std::uint32_t>(kHeight));  // positive: bottom-up
  EXPECT_EQ(LittleEndian(bmp, 26, 2), 1u);
  EXPECT_EQ(LittleEndian(bmp, 28, 2), 24u);
  EXPECT_EQ(LittleEndian(bmp, 30, 4), 0u);  // BI_RGB
  EXPECT_EQ(bmp.size(), LittleEndian(bmp, 10, 4) + std::size_t{kStride} * kHeight);
}

TEST_F(PopupBitmap, HeaderBandIsKeyColourExceptTheButtonTab) {
  // The top 84 rows let the splash show through; only the tab that carries the popup's close button
  // (618, 0, 28x28 visible) and minimise button (634, 30, 27x27 visible) is drawn.
  EXPECT_EQ(KeyPixelsIn(0, 0, 600, 84), 600 * 84);
  EXPECT_EQ(KeyPixelsIn(680, 0, kWidth - 680, 84), (kWidth - 680) * 84);
  EXPECT_EQ(KeyPixelsIn(618, 0, 28, 28), 0);
  EXPECT_EQ(KeyPixelsIn(634, 30, 27, 27), 0);
  EXPECT_GT(KeyPixelsIn(600, 0, 80, 84), 0);
}

TEST_F(PopupBitmap, PanelBelowTheHeaderHasNoKeyPixel) {
  // The window shows the top-left 705x470 of the bitmap; the login page sits at (0, 84).
  EXPECT_EQ(KeyPixelsIn(0, 84, 705, 470 - 84), 0);
}

TEST(SkinIcons, EachIconGroupHasEverySize) {
  for (int id : {180, 273, 283}) {
    for (std::uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
      std::string const name = std::to_string(id) + "-" + std::to_string(size);
      SCOPED_TRACE(name);
      auto const png = platform::FindResource("ICON", name);
      ASSERT_TRUE(png.has_value());
      auto const header = ReadPngHeader(*png);
      ASSERT_TRUE(header.has_value());
      EXPECT_EQ(header->width, size);
      EXPECT_EQ(header->height, size);
      EXPECT_EQ(header->colourType, 6);
    }
  }
}

}  // namespace
