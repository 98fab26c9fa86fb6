#pragma once
// A tooltip control: a small popup with a text that appears when the pointer has rested over a tool for
// the initial delay, and goes away when it leaves, a button is pressed, or after ten times the delay.
// Mouse messages of the tool's window are relayed to it.
#include <memory>
#include <string>

#include "platform/Window.h"

namespace platform {

class CToolTipCtrl {
 public:
  CToolTipCtrl();
  ~CToolTipCtrl();
  CToolTipCtrl(CToolTipCtrl const&) = delete;
  CToolTipCtrl& operator=(CToolTipCtrl const&) = delete;

  [[nodiscard]] bool Create(CWnd* owner);
  void Activate(bool active);
  int GetToolCount() const;
  void AddTool(std::wstring const& text, Rect const& rect, UINT id);
  void UpdateTipText(std::wstring const& text, UINT id);
  // The automatic delay: shows after `ms`, hides after 10 × `ms`.
  void SetAutomaticDelay(UINT ms);
  void RelayEvent(UINT message, WPARAM wParam, LPARAM lParam);
  // Shows the tip at once if the pointer is over the tool.
  void Update();
  bool IsShown() const;
  std::wstring GetText() const;

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
