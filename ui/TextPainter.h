#pragma once
// Text in a layout rectangle, drawn with Pango: a family, a size in pixels, a weight, a colour, centred or
// left-aligned, wrapped inside the rectangle and cut with an ellipsis where it does not fit. A family that
// is not installed falls back to a sans-serif family with CJK glyphs.
#include <cairo.h>
#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

namespace ui {

struct TextStyle {
  char const* family = "sans-serif";
  double pixelSize = 12;
  bool bold = false;
  std::uint32_t argb = 0xFF000000;
  bool centred = true;
};

void DrawString(cairo_t* cr, std::wstring const& text, TextStyle const& style, platform::Rect const& layout);

}  // namespace ui
