#include "login/DidudaLogin.h"

#include <cstdlib>

#include "config/BrandStrings.h"
#include "install/FirstStart.h"
#include "login/SplashProgress.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Worker.h"
#include "ui/CustomMessageBox.h"
#include "ui/TextPainter.h"
#include "update/FileUtils.h"
#include "update/Updater.h"

namespace login {

using namespace platform;

CDidudaLogin::CDidudaLogin() : CDialog(IDD) {
  ModifyStyle(WS_CAPTION, 0);
  RequestAlphaVisual();
  OnMessage(WM_SYSCOMMAND, [this](WPARAM command, LPARAM) {
    if ((command & 0xFFF0) == SC_CLOSE) ConfirmQuitLogin();
    return Default();
  });
  OnMessage(WM_NCHITTEST, [this](WPARAM, LPARAM) {
    LRESULT const hit = Default();
    return hit == HTCLIENT ? HTCAPTION : hit;
  });
  OnMessage(WM_MOVE, [this](WPARAM, LPARAM) -> LRESULT {
    if (m_pPopup) PositionPopup();
    return 0;
  });
  // The update's worker reports how far a download is; the line above the version label shows it.
  OnMessage(WM_UPDATE_PROGRESS, [this](WPARAM, LPARAM) -> LRESULT {
    Rect const client = GetClientRect();
    InvalidateRect(UpdateProgressRect(client.Width(), client.Height()));
    return 0;
  });
  OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
    ShowUpdateProgressOn(0);
    if (m_pPopup) m_pPopup->DestroyWindow();
    return 0;
  });
}

CDidudaLogin::~CDidudaLogin() = default;

bool CDidudaLogin::OnInitDialog() {
  SetWindowText(config::LoadBrandString(config::IDS_APP_TITLE));
  // The popup starts loading the login page first: the web page's processes start while the splash is decoded.
  // It shows once it has its place beside the splash.
  m_pPopup = std::make_unique<CLoginPopupDlg>(this);
  if (!m_pPopup->Create(CLoginPopupDlg::IDD, this)) m_pPopup.reset();
  m_pSplash = ui::LoadPngImage(319);
  m_nSplashWidth = m_pSplash ? unsigned(m_pSplash->GetWidth()) : 0;
  m_nSplashHeight = m_pSplash ? unsigned(m_pSplash->GetHeight()) : 0;
  // The picture is the window: its size, and its visible pixels are the window's shape.
  if (m_nSplashWidth && m_nSplashHeight) {
    SetWindowPos(0, 0, int(m_nSplashWidth), int(m_nSplashHeight), SWP_NOMOVE | SWP_NOZORDER);
    SetWindowShape(m_pSplash->Surface());
  }
  ModifyStyle(0, WS_MINIMIZEBOX);
  CenterWindow();
  PositionPopup();
  ShowUpdateProgressOn(GetSafeHwnd());
  install::StartFirstStart();
  return true;
}

// A server can be picked before the first start is done: a game address that the login page goes to
// before its first document completes ends the login while the first start still unpacks the settings.
// The wait lets the windows go from the screen and other windows of the process answer meanwhile.
int CDidudaLogin::DoModal() {
  int const result = CDialog::DoModal();
  platform::RunWhileAnswering([] { install::WaitForFirstStart(); });
  return result;
}

void CDidudaLogin::PositionPopup() {
  if (!m_pPopup || !m_pPopup->IsWindowCreated()) return;
  Rect const window = GetWindowRect();
  m_pPopup->MoveWindow({window.left + 353, window.top + 194, window.left + 353 + 705, window.top + 194 + 470});
  if (!m_pPopup->IsWindowVisible()) m_pPopup->ShowWindow(SW_SHOW);
}

void CDidudaLogin::ConfirmQuitLogin() {
  std::wstring const title = config::LoadBrandString(config::IDS_APP_TITLE);
  ui::CCustomMessageBox box;
  box.SetTitleAndText(L"关闭提示", FormatText(L"是否退出%ls？", title.c_str()));
  if (box.DoModal() != IDOK) return;
  QuitLogin();
}

void CDidudaLogin::QuitLogin() {
  install::WaitForFirstStart();
  // A version check still at work on its worker (the prompt came while it ran) must not meet the program's
  // teardown: the process ends at once instead. The kernel drops the check's lock, and the next check
  // deletes what it left of a download.
  if (update::IsCheckRunning()) platform::ExitProcess(0);
  std::exit(0);
}

bool CDidudaLogin::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (wParam == VK_MENU) return false;
  return CDialog::PreTranslateMessage(message, wParam, lParam);
}

void CDidudaLogin::OnPaint(cairo_t* cr) {
  // Without a compositor the half-transparent edge pixels are blended over black; the shape cuts away
  // the fully transparent ones.
  if (!HasAlphaVisual()) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  }
  if (m_pSplash) m_pSplash->Draw(cr, 0, 0);
  Rect const client = GetClientRect();
  ui::TextStyle const label{"arial", 10, false, 0xFFCBAE5B, false};
  ui::DrawString(cr, update::GetFileVersionText(GetModuleFileName()), label,
                 {client.Width() - 60, client.Height() - 33, client.Width() - 60 + 200, client.Height() - 33 + 31});
  DrawUpdateProgress(cr, UpdateProgressRect(client.Width(), client.Height()), LatestUpdateProgress());
}

}  // namespace login
