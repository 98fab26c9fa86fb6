/*
 * Tests CleanFolder and CacheCleanThread by running each on its own thread, which obeys file
 * permissions even when the tests run as root, and by capturing the debug lines written to stderr.
 * Each test builds a tree in a temporary folder, runs the cleaning, then compares the tree that is
 * left and the debug lines with what is expected. The cases cover desktop.ini in any letter case,
 * links, read-only entries, a folder swapped for a link mid-walk, an undeletable file, a missing
 * folder and the browser cache thread.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "SwapOnOpen.h"
#include "TempFolder.h"
#include "mainwnd/CacheCleaning.h"
#include "platform/Text.h"
#include "platform/WebBrowser.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// Lets the calling thread obey file permissions even when the tests run as root: capabilities are per
// thread, so the thread drops those that bypass permission checks.
void DropPermissionOverrides() {
  // Version 3 capability sets span two 32-bit words, hence the two-element array; capget fills in
  // the thread's current sets.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
  for (int const capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    data[capability / 32].effective &= ~(1u << (capability % 32));
  ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
}

// The debug lines written while `work` runs on a thread of its own that obeys file permissions.
std::vector<std::string> DebugLinesOf(std::function<void()> const& work) {
  // Capture starts before the thread and ends after the join, so every line the work writes falls
  // inside it.
  testing::internal::CaptureStderr();
  std::thread([&] {
    DropPermissionOverrides();
    work();
  }).join();
  std::string const text = testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  // Splits after each '\n' and keeps it in the line: "a\r\nb" gives "a\r\n" and "b". An
  // unterminated tail runs to the end of the text.
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == text.npos) end = text.size() - 1;
    lines.push_back(text.substr(start, end - start + 1));
  }
  return lines;
}

std::string Line(std::wstring const& text) {
  return platform::ToUtf8(text);
}
std::string Cleaning(fs::path const& folder) {
  // Expected lines end in "\r\n"; DebugLinesOf splits on '\n' alone, so each captured line keeps
  // both characters.
  return Line(L"开始清理" + folder.wstring() + L"文件夹\r\n");
}
std::string Deleted(fs::path const& file) {
  return Line(L"已删除文件:" + file.wstring() + L"\r\n");
}

// Everything below `root`, as sorted relative paths.
std::vector<std::string> TreeOf(fs::path const& root) {
  std::vector<std::string> paths;
  for (auto const& entry : fs::recursive_directory_iterator(root))
    paths.push_back(fs::relative(entry.path(), root).string());
  std::ranges::sort(paths);
  return paths;
}

void Sort(std::vector<std::string>& lines) {
  std::ranges::sort(lines);
}

TEST(CleanFolder, DeletesEverythingButDesktopIniAndTheFoldersThatHoldOne) {
  TempFolder temp;
  fs::path const root = temp.path() / "cache";
  for (char const* folder : {"sub/deeper", "gone/inner", "rodir", "DeskTop.ini", "outside-folder"})
    fs::create_directories((folder == std::string("outside-folder") ? temp.path() : root) / folder);
  for (char const* file : {"a.txt", ".hidden", "desktop.ini", "desktop.ini.bak", "ro.txt", "sub/DESKTOP.INI",
                           "sub/x.bin", "sub/deeper/Desktop.Ini", "sub/deeper/y", "gone/z", "gone/inner/w",
                           "rodir/f", "DeskTop.ini/keep.txt"})
    WriteBytes(root / file, "x");
  WriteBytes(temp.path() / "outside.txt", "x");
  WriteBytes(temp.path() / "outside-folder" / "kept", "x");
  fs::create_symlink(temp.path() / "outside.txt", root / "link");
  fs::create_symlink(temp.path() / "outside-folder", root / "folder-link");
  // A read-only file and a read-and-execute-only folder; both are still expected to go, and only
  // files are reported as deleted.
  fs::permissions(root / "ro.txt", fs::perms::owner_read);
  fs::permissions(root / "rodir", fs::perms::owner_read | fs::perms::owner_exec);

  std::vector<std::string> lines = DebugLinesOf([&] { mainwnd::CleanFolder(root.wstring()); });

  // What stays is each desktop.ini in any letter case, the folders on its path, and the folder
  // named DeskTop.ini with its content untouched. Emptied folders such as "gone" are removed.
  EXPECT_EQ(TreeOf(root),
            (std::vector<std::string>{"DeskTop.ini", "DeskTop.ini/keep.txt", "desktop.ini", "sub",
                                      "sub/DESKTOP.INI", "sub/deeper", "sub/deeper/Desktop.Ini"}));
  // Links go, never what they point at.
  EXPECT_TRUE(fs::exists(temp.path() / "outside.txt"));
  EXPECT_TRUE(fs::exists(temp.path() / "outside-folder" / "kept"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), Cleaning(root));
  std::vector<std::string> expected{Cleaning(root / "sub"), Cleaning(root / "sub/deeper"),
                                    Cleaning(root / "gone"), Cleaning(root / "gone/inner"),
                                    Cleaning(root / "rodir")};
  for (char const* file : {"a.txt", ".hidden", "desktop.ini.bak", "ro.txt", "sub/x.bin", "sub/deeper/y",
                           "gone/z", "gone/inner/w", "rodir/f", "link", "folder-link"})
    expected.push_back(Deleted(root / file));
  // The root's line comes first. The rest follow directory listing order, which is unspecified, so
  // both sides are sorted.
  lines.erase(lines.begin());
  Sort(lines);
  Sort(expected);
  EXPECT_EQ(lines, expected);
}

// A folder swapped for a link to another folder while the cleaning walks the tree: the link goes, what it
// points at stays.
TEST(CleanFolder, NeverFollowsAFolderSwappedForALinkOnTheWay) {
  TempFolder temp;
  fs::path const base = fs::canonical(temp.path());
  fs::path const root = base / "cache";
  fs::create_directories(root / "sub");
  WriteBytes(root / "sub" / "record", "x");
  fs::create_directories(base / "elsewhere");
  WriteBytes(base / "elsewhere" / "precious", "kept");
  testsupport::SwapForLinkWhenOpened(root / "sub", base / "moved-sub", base / "elsewhere");

  std::vector<std::string> lines = DebugLinesOf([&] { mainwnd::CleanFolder(root.wstring()); });

  // Shows that the swap really happened, so the result is not just an ordinary run.
  EXPECT_TRUE(testsupport::Swapped());
  EXPECT_EQ(testsupport::ReadBytes(base / "elsewhere" / "precious"), "kept");
  EXPECT_EQ(TreeOf(root), std::vector<std::string>{});
  // sub is entered as a folder, then deleted as a single entry, so the link is removed instead of
  // being walked.
  std::vector<std::string> expected{Cleaning(root), Cleaning(root / "sub"), Deleted(root / "sub")};
  Sort(lines);
  Sort(expected);
  EXPECT_EQ(lines, expected);
}

TEST(CleanFolder, SaysWhichFileCouldNotBeDeletedWithTheErrorAndGoesOn) {
  TempFolder temp;
  fs::path const root = temp.path() / "cache";
  fs::create_directories(root / "sub");
  WriteBytes(root / "locked.txt", "x");
  WriteBytes(root / "sub" / "c", "x");
  // The folder itself is not made writable, so nothing directly inside it can be deleted.
  fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);

  std::vector<std::string> lines = DebugLinesOf([&] { mainwnd::CleanFolder(root.wstring()); });
  // Restored at once so the temporary folder can be removed afterwards.
  fs::permissions(root, fs::perms::owner_all);

  // sub stays writable, so its file is deleted. The failure line names the file without its
  // folder, and the cleaning goes on.
  std::vector<std::string> expected{
      Cleaning(root), Cleaning(root / "sub"), Deleted(root / "sub/c"),
      Line(L"***********删除文件:locked.txt失败，错误代码:13******************\r\n")};
  Sort(lines);
  Sort(expected);
  EXPECT_EQ(lines, expected);
  // The emptied folder stays unremoved without a line.
  EXPECT_EQ(TreeOf(root), (std::vector<std::string>{"locked.txt", "sub"}));
}

TEST(CleanFolder, StopsAtAFolderThatCannotBeListed) {
  TempFolder temp;
  fs::path const missing = temp.path() / "missing";
  // Nothing is deleted or reported after the opening line.
  EXPECT_EQ(DebugLinesOf([&] { mainwnd::CleanFolder(missing.wstring()); }),
            (std::vector<std::string>{Cleaning(missing)}));
}

// Without a window system the browser's cache cannot be reached: both lookups find nothing, and the HTTP
// cache's folder is cleaned all the same; the pages' own storage beside it stays. The final command goes
// nowhere.
TEST(CacheCleanThread, ReportsAnEmptyBrowserCacheAndCleansTheHttpCacheFolder) {
  TempFolder temp;
  fs::path const cache = temp.path() / "webcache";
  fs::path const httpCache = cache / "WebKitCache";
  fs::create_directories(httpCache / "Version 17");
  fs::create_directories(cache / "CacheStorage");
  WriteBytes(httpCache / "Version 17" / "record", "x");
  WriteBytes(cache / "CacheStorage" / "cacheslist", "x");
  // Points the web data and cache folders into the temp tree, so the thread's HTTP cache folder is
  // cache/WebKitCache.
  platform::ConfigureWebData((temp.path() / "webdata").wstring(), cache.wstring());

  std::vector<std::string> const lines = DebugLinesOf([] { mainwnd::CacheCleanThread(0, 10002); });

  // Compared in order: two failed lookups, the folder path, then the cleaning of its only record.
  EXPECT_EQ(lines, (std::vector<std::string>{Line(L"*******第一次查找缓存:未找到缓存。************\r\n"),
                                             Line(L"*******第二次查找缓存:未找到缓存。************\r\n"),
                                             Line(L"临时文件夹路径为:" + httpCache.wstring() + L"\r\n"),
                                             Cleaning(httpCache), Cleaning(httpCache / "Version 17"),
                                             Deleted(httpCache / "Version 17/record")}));
  // WebKitCache itself stays, emptied; CacheStorage beside it is untouched.
  EXPECT_EQ(TreeOf(cache),
            (std::vector<std::string>{"CacheStorage", "CacheStorage/cacheslist", "WebKitCache"}));
}

}  // namespace
