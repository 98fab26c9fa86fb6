/*
 * Gives CButton a press and a click. A press sets m_bButtonDown, moves while pressed repaint, and
 * a release sends WM_COMMAND with the control ID to the parent when IsPressed still holds.
 * Painting passes ODS_SELECTED to DrawItem, which draws nothing here.
 */
#include "platform/Button.h"

namespace platform {

void CButton::DrawItem(cairo_t*, UINT) {}

void CButton::OnPaint(cairo_t* cr) { DrawItem(cr, IsPressed() ? ODS_SELECTED : 0); }

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      m_bButtonDown = true;
      Invalidate();
      return 0;
    case WM_MOUSEMOVE:
      if (m_bButtonDown) Invalidate();  // the pressed look follows the pointer in and out
      return 0;
    case WM_LBUTTONUP: {
      // Read before the flag is cleared below.
      bool const clicked = IsPressed();
      m_bButtonDown = false;
      Invalidate();
      if (clicked && GetParent()) GetParent()->SendMessage(WM_COMMAND, GetDlgCtrlID());
      return 0;
    }
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

}  // namespace platform
