#pragma once
// The login window: the splash picture with per-pixel transparency, dragged by any visible pixel,
// carrying the login popup at (353, 194). It runs the first-start routine and ends, modally, when the
// player has picked a server; quitting asks first.
#include <memory>
#include <string>

#include "login/LoginPopupDlg.h"
#include "platform/Dialog.h"
#include "ui/Image.h"

namespace login {

class CDidudaLogin : public platform::CDialog {
 public:
  static constexpr platform::UINT IDD = 103;

  CDidudaLogin();
  ~CDidudaLogin() override;

  // Runs the login; returns once the player picked a server and the first start is done, so that what comes
  // after the login (the main window's hotkeys) reads the data folder as the first start leaves it.
  int DoModal() override;

  std::wstring GetSelectedUrl() const { return m_strSelectedUrl; }
  void PositionPopup();
  // Asks "是否退出…？"; ends the process with 0 when the player confirms.
  static void ConfirmQuitLogin();
  // Ends the program from the login (the quit the prompt confirms).
  [[noreturn]] static void QuitLogin();

  CLoginPopupDlg* Popup() const { return m_pPopup.get(); }

  std::wstring m_strSelectedUrl;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
  void OnPaint(cairo_t* cr) override;

 private:
  std::unique_ptr<ui::Image> m_pSplash;
  std::unique_ptr<CLoginPopupDlg> m_pPopup;
  unsigned m_nSplashWidth = 0;
  unsigned m_nSplashHeight = 0;
};

}  // namespace login
