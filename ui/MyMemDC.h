#pragma once
// A scoped off-screen surface over a target: drawing in the target's coordinates lands in a bitmap of the
// area's size, which is copied to the target in one step when the surface goes out of scope. A target
// that is a document (PDF, PostScript, SVG) is drawn on directly.
#include <cairo.h>

#include "platform/WinTypes.h"

namespace ui {

class CMyMemDC {
 public:
  // An all-zero area means the target's clip box.
  CMyMemDC(cairo_t* target, platform::Rect area = {});
  ~CMyMemDC();
  CMyMemDC(CMyMemDC const&) = delete;
  CMyMemDC& operator=(CMyMemDC const&) = delete;

  cairo_t* get() const { return m_bOffscreen ? m_memDC : m_pTargetDC; }
  operator cairo_t*() const { return get(); }
  platform::Rect const& Area() const { return m_rcArea; }
  bool IsOffscreen() const { return m_bOffscreen; }

 private:
  cairo_surface_t* m_bmpBuffer = nullptr;
  cairo_t* m_pTargetDC;
  cairo_t* m_memDC = nullptr;
  platform::Rect m_rcArea;
  bool m_bOffscreen;
};

}  // namespace ui
