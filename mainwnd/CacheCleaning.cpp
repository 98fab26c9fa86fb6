#include "mainwnd/CacheCleaning.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Messages.h"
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

}  // namespace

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

void CleanFolder(std::wstring const& folder) {
  platform::OutputDebugString(platform::FormatText(kCleaningFolder, folder.c_str()));
  auto const entries = platform::ListFolder(folder);
  if (!entries) return;
  for (platform::FolderEntry const& entry : *entries) {
    if (IsDesktopIni(entry.name)) continue;
    std::wstring const path = Child(folder, entry.name);
    if (entry.isFolder) {
      // A folder without write permission keeps its entries; a file's own permission never stops its
      // deletion, so files are not looked at one by one.
      if (platform::IsReadOnly(path).value_or(false)) (void)platform::ClearReadOnly(path);
      CleanFolder(path);
      // Fails, unreported, when something stayed inside.
      (void)platform::RemoveDirectory(path);
      continue;
    }
    platform::Error error;
    if (platform::DeleteFile(path, &error))
      platform::OutputDebugString(platform::FormatText(kFileDeleted, path.c_str()));
    else
      platform::OutputDebugString(platform::FormatText(kDeleteFailed, entry.name.c_str(), error.code));
  }
}

void CacheCleanThread(platform::HWND mainWindow, platform::UINT doneCommand) {
  ClearUrlCache();
  if (auto const folder = platform::GetUrlCacheFolder()) {
    platform::OutputDebugString(platform::FormatText(kCacheFolder, folder->c_str()));
    CleanFolder(*folder);
  }
  // Handled on the user-interface thread; this thread waits until it has been.
  platform::SendMessage(mainWindow, platform::WM_COMMAND, doneCommand, 0);
}

}  // namespace mainwnd
