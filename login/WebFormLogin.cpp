#include "login/WebFormLogin.h"

#include "install/FirstStart.h"
#include "platform/Window.h"
#include "platform/Worker.h"
#include "update/Updater.h"

namespace login {

std::wstring g_strLastNavigateUrl;

void WebFormLogin::OnDocumentComplete(std::wstring const&) {
  if (!m_bDocSeen) {
    // A document that completes while the check runs shows with the first one, once the check is done.
    if (m_bChecking) return;
    m_bChecking = true;
    // The check writes into the data folder that the first start makes.
    install::WaitForFirstStart();
    // The check (bounded by its own deadline) runs on a worker: the splash and the popup keep answering
    // meanwhile, the quit prompt included.
    platform::RunWhileAnswering([] { update::CheckForUpdate(); });
    m_bChecking = false;
    m_bDocSeen = true;
  }
  SetBrowserRect(m_rcPage);
}

void WebFormLogin::OnBeforeNavigate2(std::wstring const& url, platform::VARIANT_BOOL* cancel) {
  if (url.find(L"play_gamecode") != std::wstring::npos) *cancel = 1;
  if (!m_hHostWnd) return;
  g_strLastNavigateUrl = url;
  if (platform::CWnd* host = platform::CWnd::FromHandle(m_hHostWnd))
    host->SendMessage(platform::WM_COMMAND, ID_LOGIN_NAVIGATED, 0);
}

}  // namespace login
