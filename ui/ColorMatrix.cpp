/*
 * Applies the hover brightening to premultiplied ARGB32 pixels, either one pixel at a time or
 * across a whole image surface.
 */
#include "ui/ColorMatrix.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::uint32_t BrightenForHover(std::uint32_t pixel) {
  std::uint32_t const alpha = pixel >> 24;
  // Fully transparent pixels are returned unchanged, which also avoids dividing by zero alpha.
  if (alpha == 0) return pixel;
  std::uint32_t out = alpha << 24;
  for (int shift : {16, 8, 0}) {
    double const premultiplied = (pixel >> shift) & 0xFF;
    // For alpha 255 and channel 100: value 0.392, bright 0.462, channel 118.
    double const value = premultiplied / alpha;  // straight colour, 0 to 1
    double const bright = std::min(1.0, 1.05 * value + 0.05);
    auto const channel = static_cast<std::uint32_t>(std::lround(bright * alpha));
    // Clamping to alpha keeps the result a valid premultiplied pixel.
    out |= std::min<std::uint32_t>(channel, alpha) << shift;
  }
  return out;
}

void BrightenForHover(cairo_surface_t* surface) {
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return;
  // Flushing before writing the pixels directly and marking the surface dirty afterwards keeps
  // cairo's view of the surface in step.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int const stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) row[x] = BrightenForHover(row[x]);
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace ui
