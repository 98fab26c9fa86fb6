#pragma once
// The browser's HTTP cache: the disk and memory cache records of every web view of the process. Cookies,
// local storage and databases are never part of it. Callable on any thread: the browser is reached on the
// user-interface thread, which keeps running while the caller waits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The records of one site.
struct UrlCacheEntry {
  std::wstring site;       // as the browser names it: a host or a registrable domain
  std::uint64_t size = 0;  // bytes on disk; records held only in memory count nothing
};

// The sites with records, in the browser's order; empty when there are none or without a window system.
std::vector<UrlCacheEntry> FindUrlCacheEntries();
// Deletes every HTTP cache record of these sites; true when the browser reports success.
[[nodiscard]] bool DeleteUrlCacheEntries(std::vector<UrlCacheEntry> const& entries);
// While one lives, the web data that these functions reach stays: ReleaseUnusedWebData leaves it alone, so a
// cleaning's lookups and deletions all reach the same browser. Any thread.
class UrlCacheInUse {
 public:
  UrlCacheInUse();
  ~UrlCacheInUse();
  UrlCacheInUse(UrlCacheInUse const&) = delete;
  UrlCacheInUse& operator=(UrlCacheInUse const&) = delete;
};

// The folder of the HTTP disk cache inside the cache folder that ConfigureWebData named; nullopt before
// that. Never created here. The cache folder's other contents (the pages' own Cache API storage, the list
// of sites that demand HTTPS) are not part of it.
std::optional<std::wstring> GetUrlCacheFolder();

}  // namespace platform
