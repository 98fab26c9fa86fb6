#pragma once
// The hover look of image buttons: every colour channel v (0 to 1) becomes 1.05 × v + 0.05, clamped to 1;
// alpha stays as it is.
#include <cairo.h>
#include <cstdint>

namespace ui {

// One pixel in cairo's premultiplied ARGB32.
std::uint32_t BrightenForHover(std::uint32_t premultipliedArgb);
// Every pixel of an ARGB32 image surface, in place.
void BrightenForHover(cairo_surface_t* surface);

}  // namespace ui
