// The website data of the process's web views: where it lives, and its HTTP cache. WebKit is only ever
// called on the user-interface thread; other threads hand their calls over and wait.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "../internal/UiThread.h"
#include "Downloads.h"
#include "Sandbox.h"
#include "WebData.h"

#include "platform/Debug.h"
#include "platform/Text.h"
#include "platform/UrlCache.h"
#include "platform/WebBrowser.h"
#include "platform/Window.h"

namespace platform {
namespace {

constexpr auto kHttpCache =
    WebKitWebsiteDataTypes(WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_MEMORY_CACHE);

struct WebFolders {
  std::mutex mutex;
  std::string data;
  std::string cache;
};

WebFolders& Folders() {
  static WebFolders folders;
  return folders;
}

// What to do with the fetched records, on the user-interface thread; calls `finish` when done.
using RecordsUse =
    std::function<void(WebKitWebsiteDataManager*, GList* records, std::function<void()> finish)>;

struct FetchCall {
  RecordsUse use;
  std::function<void()> finish;
};

void OnFetched(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FetchCall> const call(static_cast<FetchCall*>(data));
  auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(source);
  GList* records = webkit_website_data_manager_fetch_finish(manager, result, nullptr);
  call->use(manager, records, call->finish);
  g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

// Fetches the HTTP cache records and hands them to `use`; returns when `use` has called its `finish`. The
// context is held until then: let go while the browser works on the request, it never answers, and the
// caller would wait for good.
void WithHttpCacheRecords(RecordsUse const& use) {
  gtk::AwaitOnUiThread([&](std::function<void()> finish) {
    auto* context = WEBKIT_WEB_CONTEXT(g_object_ref(webkit::SharedWebContext()));
    auto done = [context, finish = std::move(finish)] {
      g_object_unref(context);
      finish();
    };
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context);
    webkit_website_data_manager_fetch(manager, kHttpCache, nullptr, OnFetched,
                                      new FetchCall{use, std::move(done)});
  });
}

// The UrlCacheInUse objects alive.
std::atomic<int> g_cacheUsers{0};

}  // namespace

namespace webkit {

namespace {

// The context lives while the process has a use for it; ReleaseUnusedWebData lets it go between uses.
WebKitWebContext* g_context = nullptr;

WebKitWebContext* MakeWebContext() {
  std::string data, cache;
  {
    std::lock_guard lock(Folders().mutex);
    data = Folders().data;
    cache = Folders().cache;
  }
  if (data.empty()) {
    WebKitWebContext* shared = WEBKIT_WEB_CONTEXT(g_object_ref(webkit_web_context_get_default()));
    SandboxWebProcesses(shared);
    return shared;
  }
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* made = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  SandboxWebProcesses(made);
  // Cookies with an expiry outlive the process and are shared with the other process of the program.
  std::string const cookies = data + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(made), cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // Pages' icons, for the windows that pages open.
  webkit_web_context_set_favicon_database_directory(made, (cache + "/icons").c_str());
  return made;
}

}  // namespace

WebKitWebContext* SharedWebContext() {
  if (!g_context) {
    g_context = MakeWebContext();
    WatchDownloads(g_context);
  }
  return g_context;
}

}  // namespace webkit

bool ReleaseUnusedWebData() {
  if (!webkit::g_context) return true;
  // Every web view, and every request to the browser's HTTP cache, holds a reference to its context: only
  // ours left means that nothing uses it.
  if (g_cacheUsers > 0 || G_OBJECT(webkit::g_context)->ref_count > 1) return false;
  g_object_unref(std::exchange(webkit::g_context, nullptr));
  OutputDebugString(L"web data: let go (the browser's network process ends with it)");
  return true;
}

void ConfigureWebData(std::wstring const& dataFolder, std::wstring const& cacheFolder) {
  // The web views come next: bubblewrap's check runs meanwhile.
  webkit::StartSandboxCheck();
  std::lock_guard lock(Folders().mutex);
  Folders().data = ToUtf8(dataFolder);
  Folders().cache = ToUtf8(cacheFolder);
}

// Counted on the user-interface thread, where the web data is let go: a release there either came before,
// or sees the use.
UrlCacheInUse::UrlCacheInUse() {
  gtk::RunOnUiThread([] { ++g_cacheUsers; });
}
UrlCacheInUse::~UrlCacheInUse() { --g_cacheUsers; }

std::optional<std::wstring> GetUrlCacheFolder() {
  std::lock_guard lock(Folders().mutex);
  if (Folders().cache.empty()) return std::nullopt;
  // WebKit keeps its HTTP disk cache in this folder of its disk-cache directory (the base cache directory).
  return FromUtf8(Folders().cache + "/WebKitCache");
}

std::vector<UrlCacheEntry> FindUrlCacheEntries() {
  std::vector<UrlCacheEntry> entries;
  if (!IsWindowingReady()) return entries;
  WithHttpCacheRecords([&](WebKitWebsiteDataManager*, GList* records, std::function<void()> finish) {
    for (GList* item = records; item; item = item->next) {
      auto* record = static_cast<WebKitWebsiteData*>(item->data);
      entries.push_back({FromUtf8(webkit_website_data_get_name(record)),
                         webkit_website_data_get_size(record, WEBKIT_WEBSITE_DATA_DISK_CACHE)});
    }
    finish();
  });
  return entries;
}

bool DeleteUrlCacheEntries(std::vector<UrlCacheEntry> const& entries) {
  if (!IsWindowingReady()) return false;
  std::set<std::string> sites;
  for (UrlCacheEntry const& entry : entries) sites.insert(ToUtf8(entry.site));
  bool removed = false;
  // Records cannot be named from outside, so they are fetched anew and those of the given sites removed.
  WithHttpCacheRecords([&](WebKitWebsiteDataManager* manager, GList* records, std::function<void()> finish) {
    GList* chosen = nullptr;
    for (GList* item = records; item; item = item->next)
      if (sites.contains(webkit_website_data_get_name(static_cast<WebKitWebsiteData*>(item->data))))
        chosen = g_list_prepend(chosen, item->data);
    if (!chosen) {
      removed = true;
      return finish();
    }
    struct RemoveCall {
      bool* removed;
      std::function<void()> finish;
    };
    webkit_website_data_manager_remove(
        manager, kHttpCache, chosen, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<RemoveCall> const call(static_cast<RemoveCall*>(data));
          *call->removed =
              webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
          call->finish();
        },
        new RemoveCall{&removed, std::move(finish)});
    g_list_free(chosen);
  });
  return removed;
}

}  // namespace platform
