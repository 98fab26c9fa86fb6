/*
 * LoadPngImage fetches the PNG bytes of a resource and decodes them through cairo's stream reader
 * into an Image, which owns the surface and destroys it. Every query and drawing method checks
 * IsOk first and returns 0 or does nothing for a failed decode. CGdiPlusBitmapResource::LoadPng
 * keeps the image only when decoding succeeded.
 */
#include "ui/Image.h"

#include <cstring>
#include <string_view>

#include "platform/Resource.h"

namespace ui {
namespace {

cairo_surface_t* DecodePng(std::string_view bytes) {
  struct Reader {
    std::string_view rest;
  } reader{bytes};
  auto const read = [](void* closure, unsigned char* data, unsigned int length) -> cairo_status_t {
    auto* r = static_cast<Reader*>(closure);
    // A request for more bytes than remain reports a read error, so truncated data yields a
    // surface in error state instead of reading past the end.
    if (r->rest.size() < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->rest.data(), length);
    r->rest.remove_prefix(length);
    return CAIRO_STATUS_SUCCESS;
  };
  return cairo_image_surface_create_from_png_stream(read, &reader);
}

}  // namespace

Image::Image(cairo_surface_t* surface) : m_surface(surface) {}
Image::~Image() { cairo_surface_destroy(m_surface); }

bool Image::IsOk() const { return m_surface && cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
int Image::GetWidth() const { return IsOk() ? cairo_image_surface_get_width(m_surface) : 0; }
int Image::GetHeight() const { return IsOk() ? cairo_image_surface_get_height(m_surface) : 0; }

void Image::Draw(cairo_t* cr, double x, double y) const {
  if (!IsOk()) return;
  // Saving and restoring leaves the caller's source, path and extend mode unchanged.
  cairo_save(cr);
  cairo_set_source_surface(cr, m_surface, x, y);
  // Filling only the picture's own rectangle keeps the drawing within its bounds.
  cairo_rectangle(cr, x, y, GetWidth(), GetHeight());
  cairo_fill(cr);
  cairo_restore(cr);
}

void Image::FillTiled(cairo_t* cr, int x, int y, int width, int height) const {
  if (!IsOk() || width <= 0 || height <= 0) return;
  cairo_save(cr);
  cairo_set_source_surface(cr, m_surface, x, y);
  // REPEAT extends the source in every direction, so the fill tiles the picture starting from (x,
  // y).
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
  cairo_restore(cr);
}

std::unique_ptr<Image> LoadPngImage(std::uint16_t id) {
  auto const bytes = platform::FindResource("PNG", id);
  // A missing or empty resource gives null, while a damaged PNG still gives an Image whose IsOk is
  // false.
  if (!bytes || bytes->empty()) return nullptr;
  return std::make_unique<Image>(DecodePng(*bytes));
}

bool CGdiPlusBitmapResource::LoadPng(std::uint16_t id) {
  // Clearing first means a failed load never leaves the previous picture behind, and clearing
  // again drops an error-state image.
  Clear();
  m_pImage = LoadPngImage(id);
  if (m_pImage && m_pImage->IsOk()) return true;
  Clear();
  return false;
}

}  // namespace ui
