/*
 * Each call builds a fresh Pango layout on the given cairo context. It sets a font description
 * from the style, gives the layout the rectangle's width and height so it wraps and ellipsizes,
 * clips to the rectangle and shows the layout from its top-left corner in the style's colour.
 * Nothing is cached; the layout is released before returning.
 */
#include "ui/TextPainter.h"

#include <pango/pangocairo.h>

#include "platform/Text.h"

namespace ui {

void DrawString(cairo_t* cr, std::wstring const& text, TextStyle const& style, platform::Rect const& layoutRect) {
  // Empty text or a rectangle with no area returns before any Pango object is made.
  if (text.empty() || layoutRect.Width() <= 0 || layoutRect.Height() <= 0) return;
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // Pango reads a comma-separated family list and tries the families in order for missing fonts or
  // glyphs.
  std::string const families = std::string(style.family) + ",WenQuanYi Micro Hei,sans-serif";
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, families.c_str());
  // This is an absolute size, in device units, scaled to Pango units.
  pango_font_description_set_absolute_size(font, style.pixelSize * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // The text is cut at the first embedded L'\0'. When there is none, find gives npos and substr
  // keeps it all.
  std::string const utf8 = platform::ToUtf8(text.substr(0, text.find(L'\0')));
  pango_layout_set_text(layout, utf8.c_str(), -1);
  pango_layout_set_width(layout, layoutRect.Width() * PANGO_SCALE);
  // A positive height together with the end ellipsis keeps the layout to the lines that fit and
  // puts the ellipsis on the last one.
  pango_layout_set_height(layout, layoutRect.Height() * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  pango_layout_set_alignment(layout, style.centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
  cairo_save(cr);
  cairo_rectangle(cr, layoutRect.left, layoutRect.top, layoutRect.Width(), layoutRect.Height());
  cairo_clip(cr);
  // The style is unpacked as ARGB: 0x80FF0000 gives red 1.0, green 0, blue 0 and alpha about 0.5.
  cairo_set_source_rgba(cr, ((style.argb >> 16) & 0xFF) / 255.0, ((style.argb >> 8) & 0xFF) / 255.0,
                        (style.argb & 0xFF) / 255.0, (style.argb >> 24) / 255.0);
  cairo_move_to(cr, layoutRect.left, layoutRect.top);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

}  // namespace ui
