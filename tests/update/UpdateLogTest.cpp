/*
 * Checks the update log: the fixed-width line format, UTF-16LE appending without a byte order
 * mark, lines lost when the file is missing or locked by another writer, the path under the data
 * folder's res folder, and deletion of a log that exceeds the size limit.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "TempFolder.h"
#include "config/DataFolder.h"
#include "platform/Text.h"
#include "update/UpdateLog.h"

namespace {

using testsupport::ReadBytes;

constexpr platform::LocalTime kMorning{2016, 8, 18, 9, 57, 20};

TEST(UpdateLog, FormatsFieldsPaddedWithSpaces) {
  // Single-digit fields are padded with a space, not a zero: month 8 becomes " 8" and hour 9
  // becomes " 9".
  EXPECT_EQ(update::FormatUpdateLogLine(kMorning, L"Finish Update."),
            L"2016- 8-18  9:57:20 : \tUpdateModule\tFinish Update.");
  // An empty message still gets the time stamp and the tag.
  EXPECT_EQ(update::FormatUpdateLogLine({2026, 12, 31, 23, 5, 0}, L""), L"2026-12-31 23: 5: 0 : \tUpdateModule\t");
}

TEST(UpdateLog, AppendsUtf16LeLinesWithoutByteOrderMark) {
  testsupport::TempFolder folder;
  std::wstring const log = folder / "update.log";
  EXPECT_EQ(update::AppendUpdateLogLine(log, kMorning, L"a"), 0);
  EXPECT_EQ(update::AppendUpdateLogLine(log, kMorning, L"卸"), 0);
  std::string const first = platform::ToUtf16Le(L"2016- 8-18  9:57:20 : \tUpdateModule\ta\r\n");
  std::string const second = platform::ToUtf16Le(L"2016- 8-18  9:57:20 : \tUpdateModule\t卸\r\n");
  EXPECT_EQ(ReadBytes(folder.path() / "update.log"), first + second);
  // The file starts with the first character's two bytes, so no byte order mark comes before them.
  EXPECT_EQ(first.substr(0, 4), std::string("2\0" "0\0", 4));
  EXPECT_EQ(second.substr(second.size() - 6), std::string("\x78\x53\r\0\n\0", 6));
}

TEST(UpdateLog, LosesTheLineWhenTheFileCannotBeHad) {
  testsupport::TempFolder folder;
  // The missing folder is not created, and the call returns -1.
  EXPECT_EQ(update::AppendUpdateLogLine(folder / "missing/update.log", kMorning, L"x"), -1);
  // Another writer holds the file: the line is lost, what is there stays.
  std::wstring const log = folder / "update.log";
  ASSERT_EQ(update::AppendUpdateLogLine(log, kMorning, L"kept"), 0);
  // An exclusive flock held through another descriptor makes the append fail at once with -1
  // instead of waiting.
  int const holder = ::open((folder.path() / "update.log").c_str(), O_RDWR);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_EQ(update::AppendUpdateLogLine(log, kMorning, L"lost"), -1);
  ::close(holder);
  EXPECT_EQ(ReadBytes(folder.path() / "update.log"), platform::ToUtf16Le(update::FormatUpdateLogLine(kMorning, L"kept") + L"\r\n"));
}

TEST(UpdateLog, WritesIntoTheResFolderOfTheDataFolder) {
  std::filesystem::path const res = std::filesystem::path(config::GetDataFolder()) / "res";
  EXPECT_EQ(update::WriteUpdateLog(L"no folder"), -1);
  std::filesystem::create_directories(res);
  EXPECT_EQ(update::WriteUpdateLog(L"=="), 0);
  EXPECT_EQ(update::GetUpdateLogPath(), config::GetDataFolder() + L"res/update.log");
  std::string const bytes = ReadBytes(res / "update.log");
  EXPECT_TRUE(bytes.ends_with(platform::ToUtf16Le(L" : \tUpdateModule\t==\r\n")));
  // The stamp is the current time, so only the length is compared; the padded format makes every
  // stamp with a four-digit year 19 characters long.
  EXPECT_EQ(bytes.size(), platform::ToUtf16Le(L"2016-12-16 12:00:00 : \tUpdateModule\t==\r\n").size());
  std::filesystem::remove_all(res);
}

TEST(TrimUpdateLog, DeletesOnlyALogLargerThan10MiB) {
  std::filesystem::path const res = std::filesystem::path(config::GetDataFolder()) / "res";
  std::filesystem::create_directories(res);
  struct Case {
    std::uintmax_t size;
    bool kept;
  };
  // A log of exactly kUpdateLogLimit bytes is kept, one byte more is deleted, and an empty log is
  // kept.
  for (auto const c : {Case{update::kUpdateLogLimit, true}, Case{update::kUpdateLogLimit + 1, false}, Case{0, true}}) {
    SCOPED_TRACE(c.size);
    testsupport::WriteBytes(res / "update.log", "");
    // Sets the size without writing any content.
    std::filesystem::resize_file(res / "update.log", c.size);
    update::TrimUpdateLog();
    EXPECT_EQ(std::filesystem::exists(res / "update.log"), c.kept);
  }
  std::filesystem::remove_all(res);
  update::TrimUpdateLog();  // a missing log is left alone
}

}  // namespace
