/*
 * Shows a hidden child window on demand and hides it again when its timer fires. Show stores the
 * text, places the window centred at the top of the given area, re-stacks it by hiding and
 * showing, repaints and starts the timer. The WM_TIMER handler set up in the constructor hides it
 * again, and OnPaint draws the fill, the edge and the text from m_strText.
 */
#include "ui/NoticeBar.h"

#include <algorithm>

#include "platform/Debug.h"
#include "ui/TextPainter.h"

namespace ui {

using namespace platform;

namespace {
constexpr int kTopMargin = 12;
}  // namespace

CNoticeBar::CNoticeBar() {
  OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
    // Other timers pass through with 0. Killing this one makes each Show good for one hide.
    if (id != TIMER_NOTICE_HIDE) return 0;
    KillTimer(TIMER_NOTICE_HIDE);
    ShowWindow(SW_HIDE);
    return 0;
  });
}

bool CNoticeBar::Create(CWnd* parent, UINT id) {
  if (!CreateChild(parent, id, {0, 0, kWidth, kHeight})) return false;
  ShowWindow(SW_HIDE);
  return true;
}

void CNoticeBar::Show(std::wstring const& text, Rect const& area) {
  // Show before a successful Create does nothing, not even the debug line.
  if (!IsWindowCreated()) return;
  OutputDebugString(L"notice: " + text);
  m_strText = text;
  // The width is clamped to 1..kWidth and centred: for an area 1000 wide it is 420, with left =
  // area.left + 290. For an area 300 wide it is 300, with left = area.left. An empty area gives
  // width 1.
  int const width = std::min(kWidth, std::max(1, area.Width()));
  int const left = area.left + (area.Width() - width) / 2;
  // Hidden first, so that showing it again puts it above what the parent showed meanwhile (the page).
  ShowWindow(SW_HIDE);
  MoveWindow({left, area.top + kTopMargin, left + width, area.top + kTopMargin + kHeight});
  ShowWindow(SW_SHOW);
  Invalidate();
  SetTimer(TIMER_NOTICE_HIDE, kShownMs);
}

void CNoticeBar::OnPaint(cairo_t* cr) {
  Rect const client = GetClientRect();
  double const w = client.Width(), h = client.Height();
  cairo_set_source_rgb(cr, 0x1a / 255.0, 0x27 / 255.0, 0x42 / 255.0);
  cairo_paint(cr);
  // The half-pixel offsets put the 1-pixel line on pixel centres, so it lies crisply along the
  // inner edge of the client area.
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_set_source_rgb(cr, 0xd6 / 255.0, 0xb5 / 255.0, 0x6e / 255.0);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle const style{"微软雅黑", 14, false, 0xFFFFF3CD, true};
  // The text box is 20 pixels high, centred vertically and inset 8 pixels at each side: with
  // kHeight 36 it spans y 8 to 28.
  DrawString(cr, m_strText, style,
             {8, (client.Height() - 20) / 2, client.Width() - 8, (client.Height() + 20) / 2});
}

}  // namespace ui
