/*
 * Passes update download progress from the checking worker to the splash window. The worker stores
 * its newest report under a mutex and posts a message to the stored window handle. The splash,
 * when it repaints, reads the report back and draws the text and a bar. Setting the handle to 0
 * stops the posting, while reports are still stored.
 */
#include "login/SplashProgress.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/Messages.h"
#include "ui/TextPainter.h"

namespace login {
namespace {

constexpr std::uint32_t kGold = 0xFFCBAE5B;  // the version label's colour
constexpr int kBarHeight = 2;

// Atomic because the worker reads it while the user-interface thread sets or clears it.
std::atomic<platform::HWND> g_splash{0};
std::mutex g_lock;
update::DownloadProgress g_latest;

void SetSource(cairo_t* cr, std::uint32_t argb, double alpha) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        alpha);
}

}  // namespace

void ShowUpdateProgressOn(platform::HWND splash) { g_splash = splash; }

void ReportUpdateProgress(update::DownloadProgress const& progress) {
  {
    std::lock_guard const hold(g_lock);
    // Only the newest report is kept; a message posted for an older report repaints from this same
    // value.
    g_latest = progress;
  }
  // A splash that is gone by now takes no message; the report waits for none.
  if (platform::HWND const splash = g_splash) (void)platform::PostMessage(splash, WM_UPDATE_PROGRESS);
}

update::DownloadProgress LatestUpdateProgress() {
  std::lock_guard const hold(g_lock);
  return g_latest;
}

std::wstring UpdateProgressText(update::DownloadProgress const& progress) {
  using Stage = update::DownloadProgress::Stage;
  switch (progress.stage) {
    case Stage::Downloading:
      return L"正在下载更新 " + update::FormatMegabytes(progress.received) + L" / " +
             update::FormatMegabytes(progress.total);
    case Stage::Checking:
      return L"正在校验更新";
    case Stage::None:
      break;
  }
  return {};
}

platform::Rect UpdateProgressRect(int clientWidth, int clientHeight) {
  // Below the login popup and above the notice line, ending before the frame's corner ornament, left of the
  // version label.
  return {clientWidth - 330, clientHeight - 57, clientWidth - 130, clientHeight - 36};
}

void DrawUpdateProgress(cairo_t* cr, platform::Rect const& area, update::DownloadProgress const& progress) {
  std::wstring const text = UpdateProgressText(progress);
  if (text.empty()) return;
  ui::DrawString(cr, text, {"arial", 11, false, kGold, false},
                 {area.left, area.top, area.right, area.bottom - kBarHeight - 2});
  // Checking fills the bar, and an unknown total (0) leaves it empty. Otherwise received over
  // total is capped at 1: 3 MB of 8 MB fills 37.5%.
  double const done = progress.stage == update::DownloadProgress::Stage::Checking ? 1.0
                      : progress.total > 0 ? std::min(1.0, double(progress.received) / double(progress.total))
                                           : 0.0;
  double const top = area.bottom - kBarHeight;
  cairo_save(cr);
  // A faint full-width track is drawn first, then the filled part over it at full opacity.
  SetSource(cr, kGold, 0.25);
  cairo_rectangle(cr, area.left, top, area.Width(), kBarHeight);
  cairo_fill(cr);
  SetSource(cr, kGold, 1.0);
  cairo_rectangle(cr, area.left, top, area.Width() * done, kBarHeight);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace login
