/*
 * Drives the cache-clean demo. OpenWithPage records the user-interface thread, opens the window
 * with its buttons and an embedded View, then starts Visit, which navigates to
 * m_visits[m_visited]. Each completed http document advances m_visited, and the first completion
 * leads on to the second address. The clear-cache command starts a detached worker that runs
 * CacheCleanThread, which sends kCleaned back, and then posts kVisitAgain. kVisitAgain either
 * revisits the first address or, without a view, releases web data once more and ends.
 */
#include "CacheCleanWindow.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include "browserhost/WebBrowserBase.h"
#include "mainwnd/CacheCleaning.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "platform/WebBrowser.h"

namespace gallery {

using namespace platform;

namespace {

constexpr UINT kVisitAgain = WM_USER + 1;
constexpr std::uintptr_t kReleaseTimer = 1;
constexpr int kPageTop = 80;

std::thread::id g_uiThread;
// Set by the kCleaned handler and read by the worker thread, hence atomic; it tells whether the
// command was handled before CacheCleanThread returned.
std::atomic<bool> g_cleanedHandled{false};

}  // namespace

class CCacheCleanWindow::View : public browserhost::CWebBrowserBase {
 public:
  explicit View(CCacheCleanWindow* owner) : m_owner(owner) {}
  HWND GetHostWindow() override { return m_owner->GetSafeHwnd(); }
  void OnDocumentComplete(std::wstring const& url) override { m_owner->OnDocumentComplete(url); }

 private:
  CCacheCleanWindow* m_owner;
};

CCacheCleanWindow::CCacheCleanWindow(std::wstring first, std::wstring second, bool withoutView)
    : CGalleryWindow(L"vx-ui-gallery cache-clean", {60, 60, 860, 660}),
      m_visits{first, second, first},
      m_bWithoutView(withoutView) {
  OnCommand(kClearCache, [this] {
    if (m_bWithoutView) {
      m_view.reset();
      std::printf("view gone\n");
      // Until the kCleaned handler kills it, this timer makes WM_TIMER call ReleaseUnusedWebData
      // every 2 ms while the worker cleans.
      SetTimer(kReleaseTimer, 2);
    }
    std::printf("cleaning\n");
    // The worker captures only the window handle, not this, and reaches the window only through
    // messages.
    std::thread([window = GetSafeHwnd()] {
      mainwnd::CacheCleanThread(window, kCleaned);
      std::printf("worker returned %s the command was handled\n", g_cleanedHandled ? "after" : "before");
      platform::PostMessage(window, kVisitAgain);
    }).detach();
  });
  OnCommand(kCleaned, [this] {
    g_cleanedHandled = true;
    KillTimer(kReleaseTimer);
    std::printf("command %u on the %s thread\n", kCleaned,
                std::this_thread::get_id() == g_uiThread ? "user-interface" : "wrong");
  });
  OnMessage(WM_TIMER, [](WPARAM, LPARAM) -> LRESULT {
    (void)platform::ReleaseUnusedWebData();
    return 0;
  });
  OnMessage(kVisitAgain, [this](WPARAM, LPARAM) -> LRESULT {
    if (!m_bWithoutView) {
      Visit();
      return 0;
    }
    std::printf("web data %s\n", platform::ReleaseUnusedWebData() ? "let go" : "still in use");
    std::printf("done\n");
    return 0;
  });
}

CCacheCleanWindow::~CCacheCleanWindow() = default;

bool CCacheCleanWindow::OpenWithPage() {
  g_uiThread = std::this_thread::get_id();
  if (!Open()) return false;
  AddMainWindowButtons();
  m_view = std::make_unique<View>(this);
  if (!m_view->Activate()) return false;
  Rect const client = GetClientRect();
  m_view->SetBrowserRect({0, kPageTop, client.right, client.bottom});
  Visit();
  return true;
}

void CCacheCleanWindow::Visit() {
  // Once all three entries have been visited, further calls do nothing.
  if (m_visited < m_visits.size()) m_view->NavigateTo(m_visits[m_visited]);
}

void CCacheCleanWindow::OnDocumentComplete(std::wstring const& url) {
  // Completions whose URL does not start with "http" are ignored and do not advance the count.
  if (!url.starts_with(L"http")) return;
  std::printf("document %s\n", ToUtf8(url).c_str());
  ++m_visited;
  // With three visits: completion 1 leads to the second address, completion 2 prints "ready" and
  // waits for the click, and completion 3 comes after kVisitAgain and prints "done".
  if (m_visited == 1) Visit();
  if (m_visited == 2) std::printf("ready\n");
  if (m_visited == 3) std::printf("done\n");
}

}  // namespace gallery
