#pragma once
// A plain test window: a caption-less surface painted with a gradient and a title strip, optionally
// carrying the main window's image buttons. Closing it ends the gallery.
#include <array>
#include <string>

#include "platform/Dialog.h"
#include "ui/TouchButton.h"

namespace gallery {

class CGalleryWindow : public platform::CDialog {
 public:
  CGalleryWindow(std::wstring title, platform::Rect rect);
  bool Open();
  void AddMainWindowButtons();

 protected:
  void OnPaint(cairo_t* cr) override;
  void OnCancel() override;

 private:
  std::wstring m_title;
  platform::Rect m_rect;
  std::array<ui::CTouchButton, 9> m_buttons;
};

}  // namespace gallery
