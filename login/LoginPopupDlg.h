#pragma once
// The login popup: the platform's login page below an 84-pixel header, on a colour-keyed background,
// with a minimise and a close button. It routes editing keys to the page and, when the page asks for
// the game, hands the address to the login window.
#include <memory>

#include "login/WebFormLogin.h"
#include "platform/Dialog.h"
#include "ui/TouchButton.h"

namespace login {

class CDidudaLogin;

class CLoginPopupDlg : public platform::CDialog {
 public:
  static constexpr platform::UINT IDD = 1015;
  static constexpr platform::UINT IDC_BTN_MIN = 1016;
  static constexpr platform::UINT IDC_BTN_CLOSE = 1027;

  explicit CLoginPopupDlg(platform::CWnd* parent);
  ~CLoginPopupDlg() override;

  WebFormLogin* Browser() const { return m_pBrowser.get(); }

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
  void OnPaint(cairo_t* cr) override;

 private:
  bool ForwardKeyToPage(platform::WPARAM key, platform::LPARAM lParam);
  void CaptureGameAddress();
  void OfferMailLink();
  void AskAboutStoppedPage();

  CDidudaLogin* m_pLogin;
  ui::CTouchButton m_btnMin;
  ui::CTouchButton m_btnClose;
  cairo_surface_t* m_brBack = nullptr;
  std::unique_ptr<WebFormLogin> m_pBrowser;
};

}  // namespace login
