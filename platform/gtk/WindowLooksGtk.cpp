// What a top-level window looks like to the desktop: title, icon, frame, translucency and shape.
#include <gtk/gtk.h>

#include <string>

#include "WindowImpl.h"
#include "platform/Resource.h"
#include "platform/Text.h"

namespace platform {

void CWnd::SetWindowText(std::wstring const& text) {
  if (Alive(m_impl) && m_impl->m_topLevel)
    gtk_window_set_title(GTK_WINDOW(m_impl->m_widget), ToUtf8(text).c_str());
}

std::wstring CWnd::GetWindowText() const {
  if (!Alive(m_impl) || !m_impl->m_topLevel) return {};
  char const* title = gtk_window_get_title(GTK_WINDOW(m_impl->m_widget));
  return title ? FromUtf8(title) : std::wstring();
}

void CWnd::SetIcon(int iconId) {
  if (!Alive(m_impl) || !m_impl->m_topLevel) return;
  GList* icons = nullptr;
  // Looks for one icon resource per size, named by id and size: for id 5, the names run from 5-16
  // to 5-256, and missing sizes are skipped.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    auto const bytes = FindResource("ICON", std::to_string(iconId) + "-" + std::to_string(size));
    if (!bytes) continue;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // A pixbuf is kept only when both the write and the close succeed, and the list takes its own
    // reference because the loader's pixbuf goes away with the loader.
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(bytes->data()), bytes->size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr))
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
        icons = g_list_append(icons, g_object_ref(pixbuf));
    g_object_unref(loader);
  }
  // If no size was found, the window keeps its current icons; the list and the references taken
  // here are freed either way.
  if (icons) gtk_window_set_icon_list(GTK_WINDOW(m_impl->m_widget), icons);
  g_list_free_full(icons, g_object_unref);
}

void CWnd::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
  // The style changes even on a window that is not alive, but only a live top-level's frame
  // follows WS_CAPTION.
  m_nStyle = (m_nStyle & ~remove) | add;
  if (Alive(m_impl) && m_impl->m_topLevel)
    gtk_window_set_decorated(GTK_WINDOW(m_impl->m_widget), (m_nStyle & WS_CAPTION) != 0);
}

bool CWnd::IsCompositing() const {
  GdkScreen* screen = Alive(m_impl) ? gtk_widget_get_screen(m_impl->m_widget) : gdk_screen_get_default();
  return screen && gdk_screen_is_composited(screen);
}

void CWnd::SetLayeredAlpha(std::uint8_t alpha) {
  // Alpha runs from 0 to 255 and maps to opacity 0.0 to 1.0; for example, 128 gives about 0.50.
  if (Alive(m_impl)) gtk_widget_set_opacity(m_impl->m_widget, alpha / 255.0);
}

bool CWnd::HasAlphaVisual() const {
  if (!Alive(m_impl)) return false;
  GdkVisual* visual = gtk_widget_get_visual(m_impl->m_widget);
  // This is true only when the widget has the screen's RGBA visual, which CreateTopLevel picks
  // under m_bAlphaVisual on a composited screen.
  return visual && visual == gdk_screen_get_rgba_visual(gtk_widget_get_screen(m_impl->m_widget));
}

bool CWnd::SetWindowShape(cairo_surface_t* picture, std::optional<std::uint32_t> colorKey) {
  if (!Alive(m_impl) || !picture || cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
    return false;
  // Flushing makes any pending drawing present in the pixel data read below.
  cairo_surface_flush(picture);
  int const width = cairo_image_surface_get_width(picture);
  int const height = cairo_image_surface_get_height(picture);
  int const stride = cairo_image_surface_get_stride(picture);
  unsigned char const* data = cairo_image_surface_get_data(picture);
  cairo_region_t* region = cairo_region_create();
  for (int y = 0; y < height; ++y) {
    auto const* row = reinterpret_cast<std::uint32_t const*>(data + y * stride);
    // Without a key, any pixel with non-zero alpha counts as drawn. With a key, a fully opaque
    // pixel counts unless its RGB equals the key, and a partly opaque pixel counts if its alpha is
    // non-zero. For key 0xFF00FF, pixel 0xFFFF00FF is cut out but 0x80FF00FF stays.
    auto const drawn = [&](int x) {
      return colorKey ? (row[x] >> 24) == 0xFF ? (row[x] & 0xFFFFFF) != *colorKey : (row[x] >> 24) != 0
                      : (row[x] >> 24) != 0;
    };
    for (int x = 0; x < width;) {
      if (!drawn(x)) {
        ++x;
        continue;
      }
      int const start = x;
      while (x < width && drawn(x)) ++x;
      // Each run of drawn pixels in a row becomes one rectangle of height 1, so a row drawn at x 2
      // to 4 adds {2, y, 3, 1}.
      cairo_rectangle_int_t const run{start, y, x - start, 1};
      cairo_region_union_rectangle(region, &run);
    }
  }
  gtk_widget_shape_combine_region(m_impl->m_widget, region);
  cairo_region_destroy(region);
  return true;
}

}  // namespace platform
