#pragma once
// The main window's buttons over a web page, with the clear-cache button (1030) wired as the main window
// wires it: a worker cleans, then sends command 10002 back. The page is visited at the first address, the
// second, and after the cleaning at the first again. Prints "document URL" for each page, "ready" when the
// button may be clicked, the cleaning's course, and "done"; the demo platform tells what was fetched.
#include <memory>
#include <string>
#include <vector>

#include "GalleryWindow.h"

namespace gallery {

class CCacheCleanWindow : public CGalleryWindow {
 public:
  static constexpr platform::UINT kClearCache = 1030;
  static constexpr platform::UINT kCleaned = 10002;

  // With `withoutView`, the page goes when the cleaning starts ("view gone"), as the launcher has no page
  // left behind the game, and the web data is let go every 2 ms until the cleaning tells its end, as the
  // main window's release of idle memory may meet a cleaning; then it is let go once more ("web data let
  // go" or "still in use") and the course ends with "done".
  CCacheCleanWindow(std::wstring first, std::wstring second, bool withoutView = false);
  ~CCacheCleanWindow();
  bool OpenWithPage();

 private:
  class View;
  void OnDocumentComplete(std::wstring const& url);
  void Visit();

  std::vector<std::wstring> m_visits;
  std::size_t m_visited = 0;
  bool m_bWithoutView = false;
  std::unique_ptr<View> m_view;
};

}  // namespace gallery
