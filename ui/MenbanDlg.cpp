/*
 * OnInitDialog loads the background and the four frames (276 to 279), selects the first frame and
 * sets translucency. Each TIMER_MASK_FRAME tick picks the frame for m_nFrame, repaints only that
 * frame's rectangle and advances the count. OnPaint fills the sheet white, tiles the background
 * over it, draws the current frame 40 px above centre and then draws the cache-cleaning text,
 * centred.
 */
#include "ui/MenbanDlg.h"

#include "config/BrandStrings.h"
#include "ui/MyMemDC.h"
#include "ui/TextPainter.h"

namespace ui {

using namespace platform;

CMenbanDlg::CMenbanDlg(CWnd* parent) : CDialog(IDD, parent) {
  ModifyStyle(WS_CAPTION, 0);
  SetInitialSize(474, 297);
  OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
    if (id != TIMER_MASK_FRAME) return 0;
    // A count outside 1 to 4 (0 before any tick, 5 after frame 4) restarts at 1, so the frames
    // cycle 1, 2, 3, 4.
    if (m_nFrame < 1 || m_nFrame > 4) m_nFrame = 1;
    m_pCurFrame = m_pFrameImage[m_nFrame - 1].get();
    InvalidateRect(FrameRect());
    // UpdateWindow paints the invalidated rectangle at once instead of waiting for the next idle
    // paint.
    UpdateWindow();
    ++m_nFrame;
    return 0;
  });
}

bool CMenbanDlg::OnInitDialog() {
  m_pBackImage = LoadPngImage(275);
  for (int i = 0; i < 4; ++i) m_pFrameImage[i] = LoadPngImage(276 + i);
  m_pCurFrame = m_pFrameImage[0].get();
  m_nFrame = 1;
  // Where a compositor runs the sheet is translucent; elsewhere it is the opaque dark sheet it paints.
  SetLayeredAlpha(229);
  return true;
}

Rect CMenbanDlg::FrameRect() const {
  Rect const client = GetClientRect();
  int const width = m_pCurFrame ? m_pCurFrame->GetWidth() : 0;
  int const height = m_pCurFrame ? m_pCurFrame->GetHeight() : 0;
  // For a frame that fits, e.g. a 64 × 64 frame in a 474 × 297 client: left (410 >> 1) = 205, top
  // (233 >> 1) − 40 = 76.
  int const left = int(unsigned(client.Width() - width) >> 1);
  int const top = int(unsigned(client.Height() - height) >> 1) - 40;
  return {left, top, left + width, top + height};
}

void CMenbanDlg::OnPaint(cairo_t* cr) {
  Rect const client = GetClientRect();
  int const w = client.Width(), h = client.Height();
  CMyMemDC dc(cr, client);
  // White is painted first so that transparent parts of the tiled background show white.
  cairo_set_source_rgb(dc, 1, 1, 1);
  cairo_paint(dc);
  if (m_pBackImage) m_pBackImage->FillTiled(dc, 0, 0, w, h);
  if (m_pCurFrame) {
    Rect const frame = FrameRect();
    m_pCurFrame->Draw(dc, frame.left, frame.top);
  }
  TextStyle const style{"arial", 14, false, 0xFFFFF5D3, true};
  // Centres a 200 × 31 text box; in a 474 × 297 client it gets left 137 and top 133.
  int const textLeft = (w - 200) / 2, textTop = (h - 31) / 2;
  DrawString(dc, config::LoadBrandString(config::IDS_CACHE_CLEANING), style,
             {textLeft, textTop, textLeft + 200, textTop + 31});
}

}  // namespace ui
