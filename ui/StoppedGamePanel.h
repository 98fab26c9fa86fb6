#pragma once
// What takes the game's place when it stopped too often to be started again by itself: a title and a line
// of text on the mask's dark sheet, and two buttons, 重新加载 and 选择服务器, whose clicks reach the parent
// as the commands given. The parent paints the panel in its own OnPaint (the buttons draw over what the
// parent paints) and keeps what showed the game hidden meanwhile.
#include <memory>
#include <string>

#include "platform/Window.h"
#include "ui/Image.h"
#include "ui/TouchButton.h"

namespace ui {

class CStoppedGamePanel {
 public:
  static constexpr int kButtonWidth = 110;
  static constexpr int kButtonHeight = 34;

  // Creates the two buttons, hidden, in `parent`.
  [[nodiscard]] bool Create(platform::CWnd* parent, platform::UINT reloadId, platform::UINT serversId);
  // Shows the panel over `area` of the parent's client area; the debug channel says "stopped: <title>".
  void Show(platform::Rect const& area, std::wstring const& title, std::wstring const& text);
  void Hide();
  // Follows the area when the parent's layout changes; nothing while hidden.
  void MoveTo(platform::Rect const& area);
  bool IsShown() const { return m_bShown; }
  // Paints the panel; for the parent's OnPaint.
  void Paint(cairo_t* cr) const;

 private:
  void PlaceButtons();

  platform::CWnd* m_pParent = nullptr;
  CTouchButton m_btnReload, m_btnServers;
  std::unique_ptr<Image> m_pSheet;
  platform::Rect m_rcArea;
  std::wstring m_strTitle, m_strText;
  bool m_bShown = false;
};

}  // namespace ui
