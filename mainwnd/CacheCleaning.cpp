#include "mainwnd/CacheCleaning.h"

#include <algorithm>
#include <cerrno>

#include "platform/Debug.h"
#include "platform/Messages.h"
#include "platform/OpenedFolder.h"
#include "platform/Text.h"
#include "platform/UrlCache.h"

namespace mainwnd {
namespace {

constexpr wchar_t kFirstQueryEmpty[] = L"*******第一次查找缓存:未找到缓存。************\r\n";
constexpr wchar_t kSecondQueryFound[] = L"*******第二次查找缓存:缓存大小为:%llu。************\r\n";
constexpr wchar_t kSecondQueryEmpty[] = L"*******第二次查找缓存:未找到缓存。************\r\n";
constexpr wchar_t kCacheFolder[] = L"临时文件夹路径为:%ls\r\n";
constexpr wchar_t kCleaningFolder[] = L"开始清理%ls文件夹\r\n";
constexpr wchar_t kFileDeleted[] = L"已删除文件:%ls\r\n";
constexpr wchar_t kDeleteFailed[] = L"***********删除文件:%ls失败，错误代码:%d******************\r\n";

// Folder settings files stay wherever they are, whatever the case of their name.
bool IsDesktopIni(std::wstring_view name) {
  constexpr std::wstring_view kName = L"desktop.ini";
  auto const lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
  return std::ranges::equal(name, kName, [&](wchar_t a, wchar_t b) { return lower(a) == b; });
}

std::wstring Child(std::wstring const& folder, std::wstring const& name) {
  return folder.ends_with(L'/') ? folder + name : folder + L'/' + name;
}

// Cleans the open folder whose path is `folder` (for the lines written). Everything below it is reached
// through the folders opened on the way, never by a path looked up again: a folder swapped for a link to
// another place while the cleaning runs is deleted as the link it has become, never followed.
void CleanOpenedFolder(platform::OpenedFolder const& opened, std::wstring const& folder) {
  auto const entries = opened.List();
  if (!entries) return;
  for (platform::FolderEntry const& entry : *entries) {
    if (IsDesktopIni(entry.name)) continue;
    std::wstring const path = Child(folder, entry.name);
    if (entry.isFolder) {
      platform::OutputDebugString(platform::FormatText(kCleaningFolder, path.c_str()));
      platform::Error openError;
      if (auto const inner = opened.OpenFolder(entry.name, &openError)) {
        // A folder without write permission keeps its entries; a file's own permission never stops its
        // deletion, so files are not looked at one by one.
        if (inner->IsReadOnly().value_or(false)) (void)inner->ClearReadOnly();
        CleanOpenedFolder(*inner, path);
        // Fails, unreported, when something stayed inside.
        (void)opened.RemoveFolder(entry.name);
        continue;
      }
      // No folder any more (a link or a file took its place): deleted as a file below. A folder that
      // cannot be opened stays, as one that cannot be listed always has.
      if (openError.code != ELOOP && openError.code != ENOTDIR) continue;
    }
    platform::Error error;
    if (opened.DeleteFile(entry.name, &error))
      platform::OutputDebugString(platform::FormatText(kFileDeleted, path.c_str()));
    else
      platform::OutputDebugString(platform::FormatText(kDeleteFailed, entry.name.c_str(), error.code));
  }
}

}  // namespace

void CleanFolder(std::wstring const& folder) {
  platform::OutputDebugString(platform::FormatText(kCleaningFolder, folder.c_str()));
  if (auto const opened = platform::OpenedFolder::Open(folder)) CleanOpenedFolder(*opened, folder);
}

bool ClearUrlCache() {
  // The browser lists its cache in one answer. There is no sizing query that could already open a
  // search, so the first lookup always reports that it found nothing.
  platform::OutputDebugString(kFirstQueryEmpty);
  std::vector<platform::UrlCacheEntry> const entries = platform::FindUrlCacheEntries();
  if (entries.empty()) {
    platform::OutputDebugString(kSecondQueryEmpty);
    return false;
  }
  platform::OutputDebugString(
      platform::FormatText(kSecondQueryFound, static_cast<unsigned long long>(entries.front().size)));
  // Only HTTP cache records are listed, never cookies, so every entry goes.
  (void)platform::DeleteUrlCacheEntries(entries);
  return true;
}

void CacheCleanThread(platform::HWND mainWindow, platform::UINT doneCommand) {
  {
    // The main window's release of idle memory can come meanwhile (3 s after it shows, or at the end of an
    // earlier cleaning): the web data stays until the cleaning is done, and goes at the window's own release
    // after the command.
    platform::UrlCacheInUse const inUse;
    ClearUrlCache();
    if (auto const folder = platform::GetUrlCacheFolder()) {
      platform::OutputDebugString(platform::FormatText(kCacheFolder, folder->c_str()));
      CleanFolder(*folder);
    }
  }
  // Handled on the user-interface thread; this thread waits until it has been.
  platform::SendMessage(mainWindow, platform::WM_COMMAND, doneCommand, 0);
}

}  // namespace mainwnd
