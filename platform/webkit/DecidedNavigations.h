#pragma once
// The navigations a web view let go, kept until the top document's answer comes. The browser asks about a
// frame's navigations and the top document's alike; which one was the top document's it says only when the
// answer comes, by the address that answers (a redirect's last). The newest navigation to that address is
// the one answering; a view keeps the last few, so a frame that navigates all the time costs nothing.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace platform::webkit {

struct DecidedNavigation {
  std::string uri;
  std::wstring headers;    // as BeforeNavigate2 gave them
  std::int32_t flags = 0;  // kNavigate...
};

class DecidedNavigations {
 public:
  void Remember(DecidedNavigation decided);
  // The newest navigation to that address, forgotten once taken; none when no navigation went there.
  std::optional<DecidedNavigation> Take(std::string_view uri);

 private:
  static constexpr std::size_t kKept = 16;
  std::deque<DecidedNavigation> m_decided;  // oldest first
};

}  // namespace platform::webkit
