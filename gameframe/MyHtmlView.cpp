/*
 * Hosts the game page's browser control inside the frame window whose handle Create keeps, and
 * answers the browser's callbacks for it. Each completed document reconnects the shared
 * document-event sink, runs the one-shot first-document callback and gives free heap back. A
 * mailto navigation is always cancelled; one that browserhost accepts is parked in m_strMailLink
 * and handed to the frame by a posted command. Sound follows two flags, the boss key's and the
 * player's, which ApplyMute combines.
 */
#include "gameframe/MyHtmlView.h"

#include <utility>

#include "browserhost/MailLinks.h"
#include "browserhost/TopFrameNavigation.h"
#include "gameframe/DocEvtHandler.h"
#include "platform/Debug.h"
#include "platform/Memory.h"
#include "platform/Text.h"
#include "platform/WebSites.h"
#include "platform/Window.h"

namespace gameframe {

using namespace platform;

bool CMyHtmlView::Create(CWnd* frame) {
  if (!frame) return false;
  m_hParent = frame->GetSafeHwnd();
  return Activate();
}

void CMyHtmlView::OnDocumentComplete(std::wstring const&) {
  ConnectSink();
  // std::exchange empties the member before the call, so the callback runs at most once even if it
  // causes another document to complete.
  if (auto first = std::exchange(m_onFirstDocument, nullptr)) first();
  // Loading a page frees much that the heap would otherwise keep for the whole game.
  ReleaseFreeMemory();
}

void CMyHtmlView::OnBeforeNavigate2(browserhost::Navigation const& navigation, VARIANT_BOOL* cancel) {
  // Any other scheme returns without touching cancel and takes its normal course here.
  if (ParseWebAddress(navigation.url).scheme != L"mailto") return;
  *cancel = 1;
  // Filled by IsMailLinkToOffer with the reason for a refusal, for the debug line.
  std::wstring why;
  if (!browserhost::IsMailLinkToOffer(navigation, m_strHome, &why)) {
    OutputDebugString(L"mail link refused (" + why + L"): " + navigation.url);
    return;
  }
  CWnd* frame = CWnd::FromHandle(m_hParent);
  // While an earlier link still waits in m_strMailLink, a new one is dropped rather than replacing
  // it.
  if (!frame || !m_strMailLink.empty()) return;
  // Asked once the page's event is over: the question runs a loop of its own.
  m_strMailLink = navigation.url;
  frame->PostMessage(WM_COMMAND, ID_MAIL_LINK, 0);
}

void CMyHtmlView::OnFullScreen(bool fullScreen) {
  if (m_onPageFullScreen) m_onPageFullScreen(fullScreen);
}

void CMyHtmlView::OnPageProcessEnded(browserhost::PageEnd why) {
  OutputDebugString(L"game page: its process ended: " + browserhost::PageEndText(why));
  if (m_onPageEnded) m_onPageEnded(why);
}

bool CMyHtmlView::IsPageFullScreen() {
  VARIANT_BOOL fullScreen = 0;
  IWebBrowser2* browser = GetWebBrowser2();
  // A missing browser or a failed query counts as not full screen.
  return browser && browser->get_FullScreen(&fullScreen) == S_OK && fullScreen;
}

void CMyHtmlView::LeavePageFullScreen() {
  if (IWebBrowser2* browser = GetWebBrowser2()) browser->put_FullScreen(0);
}

void CMyHtmlView::SetHidden(bool hidden) {
  // Mute is reapplied only on a change, but visibility is pushed on every call; -1 is the
  // VARIANT_BOOL true value.
  if (hidden != m_bHiddenMuted) {
    m_bHiddenMuted = hidden;
    ApplyMute();
  }
  if (IWebBrowser2* browser = GetWebBrowser2()) browser->put_Visible(hidden ? 0 : -1);
}

void CMyHtmlView::SetPlayerMuted(bool muted) {
  if (muted == m_bPlayerMuted) return;
  m_bPlayerMuted = muted;
  ApplyMute();
}

void CMyHtmlView::ApplyMute() {
  IWebBrowser2* browser = GetWebBrowser2();
  if (!browser) return;
  // Either flag silences the page: the player unmuting while hidden leaves it muted until
  // SetHidden(false).
  bool const muted = m_bHiddenMuted || m_bPlayerMuted;
  // The debug line is written only when the browser accepted the new state.
  if (browser->put_Muted(muted ? -1 : 0) == S_OK)
    OutputDebugString(FormatText(L"game page: %ls (player %d, hidden %d)", muted ? L"muted" : L"sound on",
                                 int(m_bPlayerMuted), int(m_bHiddenMuted)));
}

bool CMyHtmlView::SetZoomPercent(int percent) {
  IWebBrowser2* browser = GetWebBrowser2();
  return browser && browser->put_ZoomPercent(percent) == S_OK;
}

bool CMyHtmlView::Snapshot(IWebBrowser2::SnapshotDone done) {
  IWebBrowser2* browser = GetWebBrowser2();
  return browser && browser->Snapshot(std::move(done)) == S_OK;
}

// The one sink follows the current top-level document: disconnected from the last one, connected to
// this one, so that it is connected at most once.
void CMyHtmlView::ConnectSink() {
  auto const pointOf = [](IDispatch* document, IConnectionPoint** point) {
    IConnectionPointContainer* container = nullptr;
    if (!document || FAILED(document->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
      return false;
    HRESULT const found = container->FindConnectionPoint(DIID_HTMLDocumentEvents2, point);
    container->Release();
    return SUCCEEDED(found);
  };
  // The old cookie belongs to the previous document's connection point, so it is unadvised there
  // before that document is released.
  if (m_dwCookie && m_pDocument) {
    IConnectionPoint* point = nullptr;
    if (pointOf(m_pDocument, &point)) {
      point->Unadvise(m_dwCookie);
      point->Release();
    }
  }
  // Cleared even if Unadvise failed or no point was found, so a stale cookie is never used on the
  // next document.
  m_dwCookie = 0;
  if (m_pDocument) m_pDocument->Release();
  m_pDocument = nullptr;
  IWebBrowser2* browser = GetWebBrowser2();
  // The reference from get_Document stays in m_pDocument until the next ConnectSink releases it.
  if (!browser || browser->get_Document(&m_pDocument) != S_OK) return;
  IConnectionPoint* point = nullptr;
  if (!pointOf(m_pDocument, &point)) return;
  // A failed Advise leaves the cookie 0, so the next call skips Unadvise.
  if (FAILED(point->Advise(SDocEvtHandler::Instance(), &m_dwCookie))) m_dwCookie = 0;
  point->Release();
}

// Only the program, the player and the game's own pages move what the window shows.
void CMyHtmlView::OnTopFrameNavigation(browserhost::Navigation const& navigation,
                                       platform::VARIANT_BOOL* cancel) {
  browserhost::GuardTopFrame(*this, navigation, m_strHome, cancel);
}

}  // namespace gameframe
