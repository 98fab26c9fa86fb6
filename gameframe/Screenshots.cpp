/*
 * Takes a picture of the game page and writes it as a PNG named after the local second of the
 * request. The snapshot arrives in a callback, which hands the picture to a background PNG writer;
 * that writer's callback reports timings and the saved file. The player hears of each outcome only
 * through `tell`, called from these callbacks, never from SaveScreenshot itself.
 */
#include "gameframe/Screenshots.h"

#include <chrono>

#include "config/BrandStrings.h"
#include "gameframe/MyHtmlView.h"
#include "platform/Debug.h"
#include "platform/KnownFolders.h"
#include "platform/PngFiles.h"
#include "platform/Text.h"

namespace gameframe {
namespace {

using Clock = std::chrono::steady_clock;

// steady_clock, so a change of the wall clock cannot distort the timings.
long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

std::wstring ScreenshotFolder() {
  return platform::GetPicturesFolder() + L"/" + config::LoadBrandString(config::IDS_APP_TITLE);
}

// tm_year counts from 1900 and tm_mon from 0, hence the corrections: tm_mon 0 prints as "01".
std::wstring ScreenshotName(std::tm const& local) {
  return platform::FormatText(L"%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                              local.tm_hour, local.tm_min, local.tm_sec);
}

// The name is the second of the request, not of the save: two quick shots keep their order.
bool SaveScreenshot(CMyHtmlView& view, std::function<void(std::wstring const& notice)> tell) {
  std::time_t const now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::wstring const name = ScreenshotName(local);
  Clock::time_point const asked = Clock::now();
  // The result is only whether the request was accepted; everything else happens later in the
  // callbacks.
  return view.Snapshot([name, asked, tell = std::move(tell)](cairo_surface_t* picture, std::string const& error) {
    if (!picture) {
      platform::OutputDebugString(L"screenshot: no picture of the page: " + platform::FromUtf8(error));
      tell(L"截图失败：无法取得游戏画面");
      return;
    }
    // Taken before encoding starts, so it measures the snapshot alone.
    long long const snapshotMs = MillisecondsSince(asked);
    platform::SavePngInBackground(picture, ScreenshotFolder(), name,
                                  [asked, snapshotMs, tell](platform::SavedPng saved) {
      if (!saved.saved) {
        platform::OutputDebugString(L"screenshot: not saved: " + platform::FromUtf8(saved.error.message));
        tell(L"截图保存失败");
        return;
      }
      platform::OutputDebugString(platform::FormatText(
          L"screenshot: saved %ls (picture %lld ms, in all %lld ms, encoding %lld ms)", saved.path.c_str(), snapshotMs,
          MillisecondsSince(asked), saved.encodingMs));
      // Only the part after the last slash is shown; with no slash rfind gives npos, and npos + 1
      // wraps to 0, so the whole path is shown.
      tell(L"截图已保存：" + saved.path.substr(saved.path.rfind(L'/') + 1));
    });
    cairo_surface_destroy(picture);
  });
}

}  // namespace gameframe
