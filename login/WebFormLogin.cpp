#include "login/WebFormLogin.h"

#include "config/BrandStrings.h"
#include "install/FirstStart.h"
#include "browserhost/MailLinks.h"
#include "browserhost/TopFrameNavigation.h"
#include "login/GameNavigation.h"
#include "login/SplashProgress.h"
#include "platform/Debug.h"
#include "platform/WebSites.h"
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
    platform::RunWhileAnswering([] {
      update::UpdaterHooks hooks;
      hooks.onProgress = ReportUpdateProgress;  // the splash shows how far a download is
      update::CheckForUpdate(std::move(hooks));
    });
    m_bChecking = false;
    m_bDocSeen = true;
  }
  SetBrowserRect(m_rcPage);
}

// The page comes back with the same address; the splash waits for its first document as before. A page that
// ends its process again and again is not loaded a further time without the player: the popup asks.
void WebFormLogin::OnPageProcessEnded(browserhost::PageEnd why) {
  platform::OutputDebugString(L"login page: its process ended: " + browserhost::PageEndText(why));
  if (m_budget.Spend()) {
    platform::OutputDebugString(L"login page: loading it again");
    NavigateTo(m_strLoginUrl);
    return;
  }
  platform::OutputDebugString(L"login page: ended too often, asking the player");
  if (platform::CWnd* host = m_hHostWnd ? platform::CWnd::FromHandle(m_hHostWnd) : nullptr)
    host->PostMessage(platform::WM_COMMAND, ID_LOGIN_PAGE_STOPPED, 0);
}

void WebFormLogin::LoadAgain() {
  m_budget.Reset();
  NavigateTo(m_strLoginUrl);
}

void WebFormLogin::OnBeforeNavigate2(browserhost::Navigation const& navigation, platform::VARIANT_BOOL* cancel) {
  std::wstring const loginUrl = config::LoadBrandString(config::IDS_LOGIN_URL);
  if (platform::ParseWebAddress(navigation.url).scheme == L"mailto") {
    *cancel = 1;
    std::wstring why;
    platform::CWnd* host = m_hHostWnd ? platform::CWnd::FromHandle(m_hHostWnd) : nullptr;
    if (!browserhost::IsMailLinkToOffer(navigation, loginUrl, &why)) {
      platform::OutputDebugString(L"mail link refused (" + why + L"): " + navigation.url);
    } else if (host && m_strMailLink.empty()) {
      // Asked once the page's event is over: the question runs a loop of its own.
      m_strMailLink = navigation.url;
      host->PostMessage(platform::WM_COMMAND, ID_LOGIN_MAIL_LINK, 0);
    }
    return;
  }
  GameVerdict const verdict =
      WeighGameNavigation(navigation, loginUrl, config::LoadBrandString(config::IDS_GAME_HOSTS));
  if (verdict.ask == GameAsk::Refused) {
    platform::OutputDebugString(L"not the game (" + verdict.reason + L"): " + navigation.url);
    return;
  }
  if (verdict.ask == GameAsk::Game) *cancel = 1;
  if (!m_hHostWnd) return;
  g_strLastNavigateUrl = navigation.url;
  if (platform::CWnd* host = platform::CWnd::FromHandle(m_hHostWnd))
    host->SendMessage(platform::WM_COMMAND, ID_LOGIN_NAVIGATED, 0);
}

// Only the program, the player and the platform's own pages move what the window shows.
void WebFormLogin::OnTopFrameNavigation(browserhost::Navigation const& navigation,
                                        platform::VARIANT_BOOL* cancel) {
  browserhost::GuardTopFrame(*this, navigation, config::LoadBrandString(config::IDS_LOGIN_URL), cancel);
}

}  // namespace login
