/*
 * Decodes image bytes that GdkPixbuf can read into a new ARGB32 cairo surface of the same size, or
 * null when they cannot be decoded; the caller owns the surface.
 */
#include <gdk/gdk.h>

#include "platform/Pictures.h"

namespace platform {

cairo_surface_t* DecodeBitmap(std::string_view bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool const written = gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(bytes.data()), bytes.size(), nullptr);
  bool const closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  cairo_surface_t* surface = nullptr;
  if (pixbuf) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
    cairo_t* cr = cairo_create(surface);
    gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  // The pixbuf belongs to the loader, so it is freed here, after it has been painted.
  g_object_unref(loader);
  return surface;
}

}  // namespace platform
