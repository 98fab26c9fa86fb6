#pragma once
// The mask: a translucent dark sheet with a four-frame spinner and a text, laid over the main window
// while the browser cache is cleaned. Timer TIMER_MASK_FRAME advances the spinner.
#include <array>
#include <memory>

#include "platform/Dialog.h"
#include "ui/Image.h"

namespace ui {

class CMenbanDlg : public platform::CDialog {
 public:
  static constexpr platform::UINT IDD = 274;
  static constexpr std::uintptr_t TIMER_MASK_FRAME = 5000;

  explicit CMenbanDlg(platform::CWnd* parent = nullptr);
  int CurrentFrame() const { return m_nFrame; }

 protected:
  bool OnInitDialog() override;
  void OnPaint(cairo_t* cr) override;

 private:
  platform::Rect FrameRect() const;

  std::unique_ptr<Image> m_pBackImage;
  std::array<std::unique_ptr<Image>, 4> m_pFrameImage;
  Image const* m_pCurFrame = nullptr;
  int m_nFrame = 0;
};

}  // namespace ui
