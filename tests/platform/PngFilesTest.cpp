/*
 * Tests SavePng, which writes a cairo ARGB32 surface as a PNG into a given folder under a name
 * built from a stem, and reports the saved path or an error. Picture fills a surface from ColourAt
 * so that a read-back can be checked pixel by pixel. Other cases check which name is taken when
 * files already exist and what is reported when the folder cannot be made.
 */
#include "platform/PngFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/KnownFolders.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Mixes the coordinates by multiplying, xoring and shifting so neighbouring pixels get unrelated
// colours. Alpha is forced to full because cairo stores premultiplied colour, which only an opaque
// pixel keeps exact.
std::uint32_t ColourAt(int x, int y) {
  std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return 0xFF000000u | (h & 0xFFFFFFu);
}

cairo_surface_t* Picture(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  auto* data = cairo_image_surface_get_data(surface);
  int const stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = ColourAt(x, y);
  // Tells cairo the pixels were written directly, as it requires after such writes.
  cairo_surface_mark_dirty(surface);
  return surface;
}

std::string Folder() { return ToUtf8(GetHomeFolder()) + "/Pictures/《霜鼎》 shots"; }

TEST(SavePng, EveryPixelComesBackAsItWas) {
  struct Case {
    int width, height;
  };
  // One pixel, rows shorter than a filter's reach, and a picture big enough for several compressed pieces.
  static constexpr Case kCases[] = {{1, 1}, {2, 3}, {17, 5}, {1280, 800}};
  for (auto const& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    cairo_surface_t* picture = Picture(c.width, c.height);
    SavedPng const saved = SavePng(picture, FromUtf8(Folder()), L"size");
    cairo_surface_destroy(picture);
    ASSERT_TRUE(saved.saved) << saved.error.message;
    // Read back with cairo's own PNG reader.
    cairo_surface_t* back = cairo_image_surface_create_from_png(ToUtf8(saved.path).c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(back), c.width);
    ASSERT_EQ(cairo_image_surface_get_height(back), c.height);
    auto* data = cairo_image_surface_get_data(back);
    int const stride = cairo_image_surface_get_stride(back);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        wrong += (reinterpret_cast<std::uint32_t*>(data + y * stride)[x] | 0xFF000000u) != ColourAt(x, y);
    EXPECT_EQ(wrong, 0);
    cairo_surface_destroy(back);
    std::filesystem::remove(ToUtf8(saved.path));
  }
}

TEST(SavePng, TakesTheFirstFreeNameAndReplacesNothing) {
  std::filesystem::create_directories(Folder());
  std::ofstream(Folder() + "/same.png") << "the player's";
  std::ofstream(Folder() + "/same_3.png") << "the player's too";
  cairo_surface_t* picture = Picture(4, 4);
  std::vector<std::string> names;
  for (int shot = 0; shot < 3; ++shot) {
    SavedPng const saved = SavePng(picture, FromUtf8(Folder()), L"same");
    ASSERT_TRUE(saved.saved) << saved.error.message;
    names.push_back(std::filesystem::path(ToUtf8(saved.path)).filename().string());
  }
  cairo_surface_destroy(picture);
  // same.png and same_3.png already exist, so the three shots take _2, skip the taken _3, then
  // take _4 and _5.
  EXPECT_EQ(names, (std::vector<std::string>{"same_2.png", "same_4.png", "same_5.png"}));
  std::ifstream kept(Folder() + "/same.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the player's");
  // No hidden file is left behind.
  for (auto const& entry : std::filesystem::directory_iterator(Folder()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST(SavePng, AFolderThatCannotBeMadeIsReported) {
  std::ofstream(ToUtf8(GetHomeFolder()) + "/not-a-folder") << "x";
  cairo_surface_t* picture = Picture(2, 2);
  SavedPng const saved = SavePng(picture, GetHomeFolder() + L"/not-a-folder/shots", L"x");
  cairo_surface_destroy(picture);
  EXPECT_FALSE(saved.saved);
  EXPECT_NE(saved.error.message.find("not-a-folder"), std::string::npos) << saved.error.message;
}

}  // namespace
}  // namespace platform
