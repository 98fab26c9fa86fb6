/*
 * Checks how a program and its arguments become a desktop entry's Exec line and a whole launcher
 * file. ExecValue is compared with fixed strings. WriteDesktopEntry is checked four ways: by the
 * file's exact bytes and mode, by the validator named by DESKTOP_FILE_VALIDATE, by launching the
 * file through gio and reading what an echo helper received, and by writing into a folder that
 * does not exist.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>

#include "Processes.h"
#include "TempFolder.h"
#include "platform/DesktopEntry.h"
#include "platform/Text.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::TempFolder;

TEST(ExecValue, QuotesWhatTheShellRulesWouldReadOtherwise) {
  struct Case {
    std::wstring program;
    std::vector<std::wstring> arguments;
    std::string exec;
  };
  Case const cases[] = {
      {L"/opt/vx/diduda-vx", {L"1"}, "/opt/vx/diduda-vx 1"},
      {L"/home/a b/diduda-vx", {L"-u"}, R"("/home/a b/diduda-vx" -u)"},
      {L"/x/$HOME/p", {}, R"("/x/\\$HOME/p")"},
      {L"/x/it's/p", {L"a\"b", L"`c`"}, R"("/x/it's/p" "a\\"b" "\\`c\\`")"},
      {L"/x/back\\slash/p", {}, R"("/x/back\\\\slash/p")"},
      {L"/x/p", {L"100%", L""}, R"(/x/p 100%% "")"},
      {L"/x/p", {L"line\nbreak\ttab"}, R"(/x/p "line\nbreak\ttab")"},
      {L"/数据/荧石纪/p", {L"-u"}, "/数据/荧石纪/p -u"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.exec);
    EXPECT_EQ(platform::ExecValue(c.program, c.arguments), c.exec);
  }
}

TEST(WriteDesktopEntry, WritesAValidExecutableEntry) {
  TempFolder folder;
  // Through UTF-8: std::filesystem would convert a wide text by the C locale.
  std::wstring const path = platform::FromUtf8((folder.path() / "kelvogo《霜鼎》加强版.desktop").string());
  platform::DesktopEntry const entry{
      L"《霜鼎》加强版", L"/home/a b/$x/diduda-vx", {L"-u"}, L"/home/a b/$x/res/uninstall.ico", L"Diduda-vx"};
  ASSERT_TRUE(platform::WriteDesktopEntry(path, entry));
  // Only Exec is quoted and escaped; Icon keeps its space and $ as given, and Terminal and
  // Categories are written though the entry carries neither.
  EXPECT_EQ(ReadBytes(platform::ToUtf8(path)),
            "[Desktop Entry]\nType=Application\nName=《霜鼎》加强版\n"
            "Exec=\"/home/a b/\\\\$x/diduda-vx\" -u\nIcon=/home/a b/$x/res/uninstall.ico\n"
            "Terminal=false\nCategories=Game;\nStartupWMClass=Diduda-vx\n");
  struct stat info {};
  ASSERT_EQ(::stat(platform::ToUtf8(path).c_str(), &info), 0);
  // Of the permission bits, exactly owner rwx and group and other r-x.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  std::string output;
  EXPECT_EQ(testsupport::RunAndWait({DESKTOP_FILE_VALIDATE, platform::ToUtf8(path)}, &output), 0) << output;
  // An empty report means no warnings either, not just no errors.
  EXPECT_EQ(output, "");
}

TEST(WriteDesktopEntry, LaunchesTheProgramWithExactlyItsArguments) {
  // A program folder full of characters that Exec has to quote. (GLib looks for the program before it
  // undoes "%%", so a "%" stays out of the program's path here.)
  TempFolder folder;
  fs::path const programFolder = folder.path() / "we ird $x \"q\" \\b`t";
  fs::create_directories(programFolder);
  fs::copy_file(VX_ECHO_PROGRAM, programFolder / "echo");
  std::string const echoed = (folder.path() / "echoed").string();
  ::setenv("VX_ECHO_FILE", echoed.c_str(), 1);
  platform::DesktopEntry const entry{
      L"echo", (programFolder / "echo").wstring(), {L"-u", L"a%b $HOME"}, L"", L""};
  std::wstring const path = folder / "echo.desktop";
  ASSERT_TRUE(platform::WriteDesktopEntry(path, entry));
  std::string output;
  ASSERT_EQ(testsupport::RunAndWait({GIO, "launch", platform::ToUtf8(path)}, &output), 0) << output;
  // gio launch can return before the program has written its report, so the file is polled.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return fs::exists(echoed); }));
  // The arguments arrive with %% undone and $HOME not expanded.
  EXPECT_EQ(ReadBytes(echoed), (programFolder / "echo").string() + " -u a%b $HOME");
  ::unsetenv("VX_ECHO_FILE");
}

TEST(WriteDesktopEntry, FailsWhereNoFileCanBeWritten) {
  TempFolder folder;
  platform::Error error;
  EXPECT_FALSE(
      platform::WriteDesktopEntry(folder / "missing/x.desktop", {L"x", L"/x", {}, L"", L""}, &error));
  EXPECT_FALSE(error.message.empty());
}

}  // namespace
