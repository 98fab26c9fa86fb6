#pragma once
// A short notice in the skin over the top of a page: one line of text on the title strip's navy with a
// gold edge, shown for a few seconds and then gone by itself. It never takes the focus or a click from the
// page below for longer than it shows.
#include <cstdint>
#include <string>

#include "platform/Window.h"

namespace ui {

class CNoticeBar : public platform::CWnd {
 public:
  static constexpr std::uintptr_t TIMER_NOTICE_HIDE = 5100;
  static constexpr platform::UINT kShownMs = 5000;
  static constexpr int kWidth = 420;
  static constexpr int kHeight = 36;

  CNoticeBar();
  // Creates the bar, hidden, as a child of `parent`.
  [[nodiscard]] bool Create(platform::CWnd* parent, platform::UINT id);
  // Shows the text centred at the top of `area` (the parent's client coordinates) for kShownMs, above
  // whatever the parent shows there. The debug channel says "notice: <text>".
  void Show(std::wstring const& text, platform::Rect const& area);

 protected:
  void OnPaint(cairo_t* cr) override;

 private:
  std::wstring m_strText;
};

}  // namespace ui
