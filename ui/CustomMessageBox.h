#pragma once
// The one confirmation dialog: a caption-less skinned box with a title, a message, OK and Cancel and a
// small close button, dragged by its background. DoModal gives 1 for OK or Enter, 2 for Cancel, the
// close button or Escape.
#include <memory>
#include <string>

#include "platform/Dialog.h"
#include "ui/Image.h"
#include "ui/TouchButton.h"

namespace ui {

class CCustomMessageBox : public platform::CDialog {
 public:
  static constexpr platform::UINT IDD = 164;
  static constexpr platform::UINT IDC_BTN_CLOSE = 1001;

  CCustomMessageBox();
  void SetTitleAndText(std::wstring const& title, std::wstring const& text);

 protected:
  bool OnInitDialog() override;
  void OnPaint(cairo_t* cr) override;

 private:
  CTouchButton m_btnOK;
  CTouchButton m_btnCancel;
  CTouchButton m_btnClose;
  std::unique_ptr<Image> m_pBackImage;
  std::wstring m_strTitle = L"温馨提示";
  std::wstring m_strText;
};

}  // namespace ui
