/*
 * Checks CMyMemDC in three cases. It draws an area into an offscreen buffer and copies it to the
 * target when destroyed. It takes the clip box when no area is given. It draws straight onto a PDF
 * surface.
 */
#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include "ui/MyMemDC.h"

namespace {

std::uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  // Flushing makes pending cairo drawing visible in the raw data. Each ARGB32 pixel is one native
  // 32-bit word, and rows lie stride bytes apart.
  cairo_surface_flush(surface);
  auto const* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<std::uint32_t const*>(row)[x];
}

TEST(CMyMemDC, CopiesTheAreaToTheTargetInTargetCoordinates) {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  cairo_t* cr = cairo_create(target);
  {
    // The area is left, top, right, bottom: {10, 5, 20, 15} is 10 by 10 from (10, 5).
    ui::CMyMemDC memory(cr, {10, 5, 20, 15});
    EXPECT_TRUE(memory.IsOffscreen());
    cairo_set_source_rgb(memory, 1, 0, 0);
    // Drawing uses target coordinates, so (10, 5) lands on the buffer's first pixel and, after the
    // copy, on the target's (10, 5).
    cairo_rectangle(memory, 10, 5, 1, 1);  // the area's top-left
    cairo_fill(memory);
    EXPECT_EQ(PixelAt(target, 10, 5), 0u) << "nothing reaches the target before the end";
  }
  // Opaque red in ARGB32; the neighbour stays transparent because only one pixel was filled.
  EXPECT_EQ(PixelAt(target, 10, 5), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(target, 11, 5), 0u);
  cairo_destroy(cr);
  cairo_surface_destroy(target);
}

TEST(CMyMemDC, TakesTheClipBoxForAnEmptyRectangle) {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  cairo_t* cr = cairo_create(target);
  cairo_rectangle(cr, 4, 6, 8, 9);
  cairo_clip(cr);
  // The 8 by 9 clip at (4, 6) gives the edges 4, 6, 12 and 15.
  EXPECT_EQ(ui::CMyMemDC(cr).Area(), (platform::Rect{4, 6, 12, 15}));
  cairo_reset_clip(cr);
  cairo_rectangle(cr, 0, 0, 0, 0);
  cairo_clip(cr);
  EXPECT_TRUE(ui::CMyMemDC(cr).Area().IsEmpty());
  cairo_destroy(cr);
  cairo_surface_destroy(target);
}

TEST(CMyMemDC, DrawsStraightOntoADocument) {
  // A null write function makes the PDF stream a no-op; only the surface type matters here.
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(nullptr, nullptr, 100, 100);
  cairo_t* cr = cairo_create(pdf);
  ui::CMyMemDC memory(cr);
  EXPECT_FALSE(memory.IsOffscreen());
  // Without an offscreen buffer, the context handed out is the caller's own.
  EXPECT_EQ(memory.get(), cr);
  cairo_destroy(cr);
  cairo_surface_destroy(pdf);
}

}  // namespace
