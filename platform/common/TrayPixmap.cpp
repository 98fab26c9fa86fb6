// Pictures and labels in the forms that D-Bus notification areas take.
#include "platform/Text.h"
#include "platform/Tray.h"

namespace platform {

// Repacks rows of RGB or RGBA bytes into A, R, G, B byte order: RGBA 10 20 30 80 becomes 80 10 20
// 30, and RGB gets alpha 0xFF. Bad arguments yield the default-constructed pixmap.
NetworkPixmap PixmapFromRgba(std::uint8_t const* pixels, int width, int height, int stride, int channels) {
  NetworkPixmap pixmap;
  if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4) || stride < width * channels)
    return pixmap;
  pixmap.width = width;
  pixmap.height = height;
  pixmap.argb.reserve(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // stride may exceed width times channels, which skips padding at the end of each row.
    std::uint8_t const* row = pixels + std::size_t(y) * stride;
    for (int x = 0; x < width; ++x) {
      std::uint8_t const* p = row + std::size_t(x) * channels;
      pixmap.argb.insert(pixmap.argb.end(), {channels == 4 ? p[3] : std::uint8_t(0xFF), p[0], p[1], p[2]});
    }
  }
  return pixmap;
}

// Doubles each underscore, since a single one marks the next character as the access key in
// dbusmenu labels.
std::string DbusMenuLabel(std::wstring const& text) {
  std::string label;
  for (char const c : ToUtf8(text)) {
    if (c == '_') label += '_';
    label += c;
  }
  return label;
}

}  // namespace platform
