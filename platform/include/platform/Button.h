#pragma once
// A push button drawn by its owner: pressed while the left button is held over it, a click (WM_COMMAND
// with its id to the parent) when released over it. A double click counts as two clicks.
#include "platform/Window.h"

namespace platform {

class CButton : public CWnd {
 public:
  [[nodiscard]] bool Create(CWnd* parent, UINT id, Rect const& rect) { return CreateChild(parent, id, rect); }
  // The platform's pressed bit: the left button went down on the button and the pointer is over it.
  bool IsPressed() const { return m_bButtonDown && IsPointerInside(); }

 protected:
  // Draws the face; itemState has ODS_SELECTED while pressed.
  virtual void DrawItem(cairo_t* cr, UINT itemState);
  void OnPaint(cairo_t* cr) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool m_bButtonDown = false;
};

}  // namespace platform
