#pragma once
// Decoding pictures held in memory into cairo image surfaces (ARGB32).
#include <cairo.h>
#include <string_view>

namespace platform {

// A bitmap file (BMP, also PNG) decoded; nullptr when it cannot be decoded. The caller owns the surface.
cairo_surface_t* DecodeBitmap(std::string_view bytes);

}  // namespace platform
