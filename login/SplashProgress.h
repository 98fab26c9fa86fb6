#pragma once
// The update's progress on the splash. The check's worker leaves its newest report here and posts the
// splash a message; the splash, on the user-interface thread, repaints the line above its version label.
#include <cairo.h>
#include <string>

#include "platform/WinTypes.h"
#include "update/DownloadProgress.h"

namespace login {

// Posted to the splash when a new report is waiting.
inline constexpr platform::UINT WM_UPDATE_PROGRESS = platform::WM_USER + 21;

// Where reports are posted: the splash window, or 0 for nowhere (the splash is gone).
void ShowUpdateProgressOn(platform::HWND splash);
// The update's listener (update::UpdaterHooks::onProgress); any thread.
void ReportUpdateProgress(update::DownloadProgress const& progress);
// The newest report.
update::DownloadProgress LatestUpdateProgress();

// What the splash says: "正在下载更新 1.2 MB / 8.0 MB", "正在校验更新", or nothing.
std::wstring UpdateProgressText(update::DownloadProgress const& progress);
// The part of the splash's client area (of this size) that the progress takes.
platform::Rect UpdateProgressRect(int clientWidth, int clientHeight);
// Draws the text and a thin bar of how much has arrived, in the version label's gold, into `area`.
void DrawUpdateProgress(cairo_t* cr, platform::Rect const& area, update::DownloadProgress const& progress);

}  // namespace login
