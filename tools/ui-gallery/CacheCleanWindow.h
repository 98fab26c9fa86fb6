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

  CCacheCleanWindow(std::wstring first, std::wstring second);
  ~CCacheCleanWindow();
  bool OpenWithPage();

 private:
  class View;
  void OnDocumentComplete(std::wstring const& url);
  void Visit();

  std::vector<std::wstring> m_visits;
  std::size_t m_visited = 0;
  std::unique_ptr<View> m_view;
};

}  // namespace gallery
