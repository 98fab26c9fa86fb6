/*
 * A double buffer. The constructor creates an ARGB32 image surface over the given area, or over
 * the target's clip extents when the area is empty, and translates it so callers draw in target
 * coordinates. The destructor copies the buffer onto the target and frees it. Document targets
 * (PDF, PS, SVG, script) get no buffer, and both steps return at once.
 */
#include "ui/MyMemDC.h"

#include <cmath>

namespace ui {
namespace {

bool IsDocument(cairo_t* target) {
  switch (cairo_surface_get_type(cairo_get_target(target))) {
    case CAIRO_SURFACE_TYPE_PDF:
    case CAIRO_SURFACE_TYPE_PS:
    case CAIRO_SURFACE_TYPE_SVG:
    case CAIRO_SURFACE_TYPE_SCRIPT: return true;
    default: return false;
  }
}

platform::Rect ClipBox(cairo_t* target) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(target, &x1, &y1, &x2, &y2);
  // Rounding outward makes the box cover every partly clipped pixel.
  return {int(std::floor(x1)), int(std::floor(y1)), int(std::ceil(x2)), int(std::ceil(y2))};
}

}  // namespace

CMyMemDC::CMyMemDC(cairo_t* target, platform::Rect area) : m_pTargetDC(target), m_bOffscreen(!IsDocument(target)) {
  if (!m_bOffscreen) return;
  // An empty Rect means "use the current clip".
  m_rcArea = area == platform::Rect{} ? ClipBox(target) : area;
  // std::max keeps the surface size non-negative for an inverted rectangle.
  m_bmpBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(0, m_rcArea.Width()), std::max(0, m_rcArea.Height()));
  m_memDC = cairo_create(m_bmpBuffer);
  // Translating by −left, −top makes a drawing at target point (left, top) land on buffer pixel
  // (0, 0).
  cairo_translate(m_memDC, -m_rcArea.left, -m_rcArea.top);
}

CMyMemDC::~CMyMemDC() {
  if (!m_bOffscreen) return;
  cairo_destroy(m_memDC);
  cairo_save(m_pTargetDC);
  // SOURCE replaces the target's pixels, alpha included, rather than blending the buffer over
  // them.
  cairo_set_operator(m_pTargetDC, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(m_pTargetDC, m_bmpBuffer, m_rcArea.left, m_rcArea.top);
  cairo_rectangle(m_pTargetDC, m_rcArea.left, m_rcArea.top, m_rcArea.Width(), m_rcArea.Height());
  cairo_fill(m_pTargetDC);
  cairo_restore(m_pTargetDC);
  cairo_surface_destroy(m_bmpBuffer);
}

}  // namespace ui
