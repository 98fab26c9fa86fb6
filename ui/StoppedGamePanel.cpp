/*
 * Holds the panel's state (area, title, text, shown flag) and two buttons that are children of the
 * parent. Show, Hide and MoveTo change that state, place the buttons through PlaceButtons and
 * invalidate the parent, whose paint then calls Paint. Create must come first: until then
 * m_pParent is null and Show does nothing. Paint and PlaceButtons centre the same block of title,
 * text and buttons, so the two must change together.
 */
#include "ui/StoppedGamePanel.h"

#include "platform/Debug.h"
#include "ui/TextPainter.h"

namespace ui {

using namespace platform;

namespace {
constexpr int kButtonGap = 24;
constexpr int kTitleHeight = 30;
constexpr int kTextHeight = 44;
}  // namespace

bool CStoppedGamePanel::Create(CWnd* parent, UINT reloadId, UINT serversId) {
  m_pParent = parent;
  Rect const button{0, 0, kButtonWidth, kButtonHeight};
  // Both buttons are created at the origin with their final size; PlaceButtons moves them once the
  // area is known.
  if (!m_btnReload.Create(parent, reloadId, button) || !m_btnServers.Create(parent, serversId, button))
    return false;
  m_btnReload.SetImages(330, 331, 331);
  m_btnServers.SetImages(332, 333, 333);
  m_btnReload.ShowWindow(SW_HIDE);
  m_btnServers.ShowWindow(SW_HIDE);
  // The sheet may fail to load. Paint checks for null and then shows only the dark fill.
  m_pSheet = LoadPngImage(275);
  return true;
}

void CStoppedGamePanel::Show(Rect const& area, std::wstring const& title, std::wstring const& text) {
  if (!m_pParent) return;
  OutputDebugString(L"stopped: " + title);
  m_rcArea = area;
  m_strTitle = title;
  m_strText = text;
  m_bShown = true;
  PlaceButtons();
  m_btnReload.ShowWindow(SW_SHOW);
  m_btnServers.ShowWindow(SW_SHOW);
  m_pParent->Invalidate();
}

void CStoppedGamePanel::Hide() {
  // A second Hide changes nothing and does not invalidate the parent again.
  if (!m_bShown) return;
  m_bShown = false;
  m_btnReload.ShowWindow(SW_HIDE);
  m_btnServers.ShowWindow(SW_HIDE);
  if (m_pParent) m_pParent->Invalidate();
}

void CStoppedGamePanel::MoveTo(Rect const& area) {
  // An unchanged area skips the relayout and the repaint. While the panel is hidden the area is
  // not kept; Show passes a fresh one.
  if (!m_bShown || area == m_rcArea) return;
  m_rcArea = area;
  PlaceButtons();
  if (m_pParent) m_pParent->Invalidate();
}

// The title, the text and the buttons stand together in the middle of the area.
void CStoppedGamePanel::PlaceButtons() {
  int const centreX = m_rcArea.left + m_rcArea.Width() / 2;
  // The block is 30 + 44 + 34 = 108 high. In an area with top 0 and height 400, top = 146 and
  // buttonsTop = 220. With centreX 300, reload spans x 178 to 288 and servers spans x 312 to 422,
  // leaving a 24-pixel gap.
  int const top = m_rcArea.top + (m_rcArea.Height() - (kTitleHeight + kTextHeight + kButtonHeight)) / 2;
  int const buttonsTop = top + kTitleHeight + kTextHeight;
  int const left = centreX - kButtonWidth - kButtonGap / 2;
  m_btnReload.MoveWindow({left, buttonsTop, left + kButtonWidth, buttonsTop + kButtonHeight});
  int const right = centreX + kButtonGap / 2;
  m_btnServers.MoveWindow({right, buttonsTop, right + kButtonWidth, buttonsTop + kButtonHeight});
}

void CStoppedGamePanel::Paint(cairo_t* cr) const {
  if (!m_bShown) return;
  Rect const& a = m_rcArea;
  cairo_save(cr);
  cairo_rectangle(cr, a.left, a.top, a.Width(), a.Height());
  // The clip keeps the tiled sheet and the text inside the area. The save and restore pair removes
  // the clip again for the parent's later drawing.
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0x0c / 255.0, 0x13 / 255.0, 0x20 / 255.0);
  cairo_paint(cr);
  if (m_pSheet) m_pSheet->FillTiled(cr, a.left, a.top, a.Width(), a.Height());
  // This must equal PlaceButtons' top, so that the text lines up just above the buttons.
  int const top = a.top + (a.Height() - (kTitleHeight + kTextHeight + kButtonHeight)) / 2;
  DrawString(cr, m_strTitle, TextStyle{"微软雅黑", 20, true, 0xFFF3D892, true},
             {a.left, top, a.right, top + kTitleHeight});
  DrawString(cr, m_strText, TextStyle{"微软雅黑", 14, false, 0xFFFFF3CD, true},
             {a.left + 20, top + kTitleHeight + 6, a.right - 20, top + kTitleHeight + kTextHeight});
  cairo_restore(cr);
}

}  // namespace ui
