/*
 * The constructor makes the background drag the box and sends the close button to cancel.
 * OnInitDialog sizes the box to 258 × 112, places the three image buttons relative to the client
 * area and loads the background picture. OnPaint draws the background picture and both strings
 * through a CMyMemDC buffer.
 */
#include "ui/CustomMessageBox.h"

#include "ui/MyMemDC.h"
#include "ui/TextPainter.h"

namespace ui {

using namespace platform;

CCustomMessageBox::CCustomMessageBox() : CDialog(IDD) {
  OnMessage(WM_NCHITTEST, [this](WPARAM, LPARAM) {
    // Reporting client-area hits as caption hits lets dragging the background move the box; every
    // other hit result passes through unchanged.
    LRESULT const hit = Default();
    return hit == HTCLIENT ? HTCAPTION : hit;
  });
  OnCommand(IDC_BTN_CLOSE, [this] { OnCancel(); });
}

void CCustomMessageBox::SetTitleAndText(std::wstring const& title, std::wstring const& text) {
  m_strTitle = title;
  m_strText = text;
}

bool CCustomMessageBox::OnInitDialog() {
  SetWindowPos(0, 0, 258, 112, SWP_NOMOVE | SWP_NOZORDER);
  ModifyStyle(WS_CAPTION, WS_SYSMENU | WS_MINIMIZEBOX);
  Rect const client = GetClientRect();
  int const w = client.Width(), h = client.Height();
  // The close button sits 25 px from the right edge; OK and Cancel are 82 × 34, 45 px above the
  // bottom, at x 45 and 137, leaving a 10 px gap.
  if (m_btnClose.Create(this, IDC_BTN_CLOSE, {w - 25, 10, w - 25 + 28, 10 + 26})) m_btnClose.SetImages(316, 316, 316);
  if (m_btnOK.Create(this, IDOK, {45, h - 45, 45 + 82, h - 45 + 34})) m_btnOK.SetImages(314, 313, 313);
  if (m_btnCancel.Create(this, IDCANCEL, {137, h - 45, 137 + 82, h - 45 + 34})) m_btnCancel.SetImages(312, 311, 311);
  // A missing or empty resource leaves the background null, and OnPaint then skips it.
  m_pBackImage = LoadPngImage(304);
  return true;
}

void CCustomMessageBox::OnPaint(cairo_t* cr) {
  CMyMemDC dc(cr, GetClientRect());
  if (m_pBackImage) m_pBackImage->Draw(dc, 0, 0);
  TextStyle const title{"微软雅黑", 15, true, 0xFFDAC29D, true};
  TextStyle const text{"arial", 11, false, 0xFFDAC29D, true};
  DrawString(dc, m_strTitle, title, {85, 7, 85 + 100, 7 + 25});
  DrawString(dc, m_strText, text, {28, 33, 28 + 220, 33 + 30});
}

}  // namespace ui
