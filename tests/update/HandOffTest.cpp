// The hand-off and replace mode through real processes: a signed program that checks for an update, the
// downloaded program in replace mode, and the replaced program started as a launcher.
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "Processes.h"

#include "TempFolder.h"
#include "UpdateFixture.h"
#include "config/BrandStrings.h"
#include "config/DataFolder.h"
#include "platform/KnownFolders.h"
#include "update/FileUtils.h"

namespace updatetest {
namespace {

using Lines = std::vector<std::wstring>;
using testsupport::ReadBytes;

// Hashes with the code under test and fails the test if the file can't be read; text then stays
// empty, so a wrong expected log line shows up as well.
std::wstring Md5(std::filesystem::path const& path) {
  std::wstring text;
  EXPECT_TRUE(update::GetFileMd5(path.wstring(), text));
  return text;
}

// Runs the update driver as a real child process and checks the files it leaves and the log lines
// it writes.
class HandOff : public UpdateService {
 protected:
  testsupport::ChildResult Run(std::string const& program, std::string const& commandLine,
                               std::vector<std::string> const& environment = {}) {
    // With the test's environment, branding included.
    return testsupport::RunChild(program, commandLine, environment);
  }
  // The install target that the update replaces; the tests compare its bytes with the offered
  // download.
  std::filesystem::path Installed() const {
    return std::filesystem::path(platform::GetAppDataFolder()) / "kelvogo/dorn/vx_update_driver";
  }
};

TEST_F(HandOff, ASignedUpdateReplacesTheInstalledProgramAndStartsIt) {
  std::filesystem::path const good = std::filesystem::path(VX_DEMO_OFFERS) / "good";
  // The URL that the server offers for the next version; it must appear in both the check response
  // and the ExcuUpdate line.
  std::wstring const url = Wide(Demo().baseUrl()) + L"/download/diduda-vx-" + Wide(VX_NEXT_VERSION_TEXT);
  // The first log line is the version request: the branded URL, "/", the query, then the running
  // version.
  std::wstring const request = config::LoadBrandString(config::IDS_VERSION_URL) + L"/" +
                               config::LoadBrandString(config::IDS_VERSION_QUERY) + Wide(VX_VERSION_TEXT);
  // The offer's size on disk, as text, must match both the Content length line and the finish
  // line.
  auto const size = std::to_wstring(std::filesystem::file_size(good));
  auto const result = Run(VX_UPDATE_DRIVER, VX_UPDATE_DRIVER);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(
      LogMessages(),
      (Lines{request, L"Http QueryInfoStatusCode:200", L"Server response check version msg:" + url,
             L"ExcuUpdate,URL=" + url, L"Http QueryInfoStatusCode:200", L"Content length:" + size,
             L"Finish download,file size=" + size, L"Finish download,file md5=" + Md5(good),
             L"Finish download,current file md5=" + Md5(good),
             L"Update success.Current Version:" + Wide(VX_NEXT_VERSION_TEXT), L"====================="}));
  EXPECT_EQ(ReadBytes(Installed()), ReadBytes(good));
  // The mask keeps only owner_exec, so the comparison holds whenever the installed file is
  // executable by its owner, whatever its other bits are.
  EXPECT_EQ(std::filesystem::status(Installed()).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
  // The replaced program started as a launcher.
  EXPECT_NE(result.output.find("no display to show the launcher on"), std::string::npos) << result.output;
}

// Whatever is put at the download's path after its check is not what starts: the checked file is.
TEST_F(HandOff, AFileSwappedInAfterTheCheckIsNeverStarted) {
  std::filesystem::path const good = std::filesystem::path(VX_DEMO_OFFERS) / "good";
  std::filesystem::path const unsigned_ = std::filesystem::path(VX_DEMO_OFFERS) / "unsigned";
  // The unsigned offer is copied under HOME, and the variable passes its path to the driver.
  std::filesystem::path const swapped = std::filesystem::path(std::getenv("HOME")) / "swapped-in";
  std::filesystem::copy_file(unsigned_, swapped, std::filesystem::copy_options::overwrite_existing);
  auto const result =
      Run(VX_UPDATE_DRIVER, VX_UPDATE_DRIVER, {"VX_TEST_SWAP_BEFORE_START=" + swapped.string()});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // The download path afterwards holds the unsigned bytes, which proves the swap ran before the
  // start.
  EXPECT_EQ(ReadBytes(TempExe()), ReadBytes(unsigned_));  // the swap happened
  EXPECT_EQ(ReadBytes(Installed()), ReadBytes(good));
  Lines const lines = LogMessages();
  ASSERT_GE(lines.size(), 3u);
  // The third line from the end is the checked-file line, and it must carry the good file's MD5,
  // not the swapped one's.
  EXPECT_EQ(lines[lines.size() - 3], L"Finish download,current file md5=" + Md5(good));
}

// Replace mode copies the image it runs, not whatever its path names by the time it copies.
TEST_F(HandOff, ReplaceModeCopiesItsOwnImageWhenItsFileWasReplaced) {
  Demo().Control("update", {{"newest", VX_VERSION_TEXT}});  // the replaced program then finds no update
  std::filesystem::path const home = std::getenv("HOME");
  std::filesystem::create_directories(home / "from");
  // The driver runs from a copy under HOME, so its own path can be overwritten while it runs.
  std::filesystem::copy_file(VX_UPDATE_DRIVER, home / "from/vx_update_driver");
  testsupport::WriteBytes(home / "replacement", "a newer file at the path it was started from");
  std::filesystem::create_directories(Installed().parent_path());
  // "-d" with a target selects replace mode; the variable names the file that replaces the
  // program's own path.
  auto const result = Run((home / "from/vx_update_driver").string(), "-d " + Installed().string(),
                          {"VX_TEST_SWAP_OWN_FILE=" + (home / "replacement").string()});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ReadBytes(home / "from/vx_update_driver"), "a newer file at the path it was started from");
  // The target gets the bytes of the image that was started, even though its path now holds the
  // replacement text.
  EXPECT_EQ(ReadBytes(Installed()), ReadBytes(VX_UPDATE_DRIVER));
  Lines const lines = LogMessages();
  ASSERT_GE(lines.size(), 3u);
  // Only the first three lines come from replace mode; any later lines belong to the launcher it
  // starts.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
            (Lines{L"Finish download,current file md5=" + Md5(VX_UPDATE_DRIVER),
                   L"Update success.Current Version:" + Wide(VX_VERSION_TEXT), L"====================="}));
}

// Two launchers of the same data started at once: the first updates, the second leaves the download alone
// and goes on (here: exit code 3, no hand-off), and the log holds whole lines of both.
TEST_F(HandOff, TwoLaunchersAtOnceGiveOneGoodUpdate) {
  std::filesystem::path const good = std::filesystem::path(VX_DEMO_OFFERS) / "good";
  // A 20 ms delay keeps the first download running long enough for the second launcher to start
  // during it.
  Demo().Control("update", {{"slow_ms", "20"}});
  testsupport::ChildResult first;
  std::thread updating([&] { first = Run(VX_UPDATE_DRIVER, VX_UPDATE_DRIVER); });
  // A non-empty download file means the first run is inside its download.
  bool const downloading = testsupport::WaitUntil([&] {
    std::error_code none;
    return std::filesystem::file_size(TempExe(), none) > 0 && !none;
  });
  // If the download never showed up, the second run is skipped and first is reused, so the ASSERT
  // below reports the failure.
  testsupport::ChildResult const second = downloading ? Run(VX_UPDATE_DRIVER, VX_UPDATE_DRIVER) : first;
  Demo().Control("update", {{"slow_ms", "0"}});
  // The join comes before any ASSERT, because returning early with a joinable thread would
  // terminate the test binary.
  updating.join();
  ASSERT_TRUE(downloading);
  EXPECT_EQ(second.exitCode, 3) << second.output;
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(ReadBytes(Installed()), ReadBytes(good));
  std::string const log = ReadBytes(std::filesystem::path(config::GetDataFolder()) / "res/update.log");
  // The log's bytes end in a UTF-16LE CR LF, so the last line was written whole and not cut off by
  // the other process.
  EXPECT_TRUE(log.ends_with(std::string("\r\0\n\0", 4)));
  Lines const lines = LogMessages();
  EXPECT_EQ(
      std::count(lines.begin(), lines.end(), L"Another update of this program is running, check skipped."),
      1);
  ASSERT_GE(lines.size(), 3u);
  // The log ends with the first run's successful update.
  EXPECT_EQ(
      Lines(lines.end() - 3, lines.end()),
      (Lines{L"Finish download,current file md5=" + Md5(good),
             L"Update success.Current Version:" + Wide(VX_NEXT_VERSION_TEXT), L"====================="}));
}

TEST_F(HandOff, ASignedFileThatIsNoProgramLeavesTheLauncherRunning) {
  // The offer is signed but is not a program, so nothing may be installed.
  Demo().Control("update", {{"offer", "notexe"}});
  auto const result = Run(VX_UPDATE_DRIVER, VX_UPDATE_DRIVER);
  EXPECT_EQ(result.exitCode, 3) << result.output;
  Lines const lines = LogMessages();
  ASSERT_FALSE(lines.empty());
  // The log stops right after the download's MD5 line, with no replace and no success line.
  EXPECT_TRUE(lines.back().starts_with(L"Finish download,file md5=")) << lines.back();
  EXPECT_FALSE(std::filesystem::exists(Installed()));
}

// A replace that failed goes on as the launcher from the download's place. Its version check keeps the
// file it runs from, reads its own version and is not offered itself again.
TEST_F(HandOff, ALauncherRunningFromTheDownloadKeepsItsFile) {
  Demo().Control("update", {{"newest", VX_VERSION_TEXT}});
  std::filesystem::path const copy = TempExe();
  std::filesystem::create_directories(copy.parent_path());
  // The driver is placed at the download's own path, as if a replace from there had failed.
  std::filesystem::copy_file(VX_UPDATE_DRIVER, copy, std::filesystem::copy_options::overwrite_existing);
  auto const result = Run(copy.string(), copy.string());
  EXPECT_EQ(result.exitCode, 3) << result.output;
  EXPECT_EQ(ReadBytes(copy), ReadBytes(VX_UPDATE_DRIVER));
  Lines const lines = LogMessages();
  ASSERT_FALSE(lines.empty());
  // The request carries the running version, which is read from the file it runs from.
  EXPECT_TRUE(lines.front().ends_with(L"v=" + Wide(VX_VERSION_TEXT))) << lines.front();
  EXPECT_EQ(lines.back(), L"=====================");
}

TEST_F(HandOff, ReplaceModeCopiesItselfOverTheTarget) {
  // The folder name contains spaces, so the target path on the command line must stay one
  // argument.
  std::filesystem::path const folder = std::filesystem::path(std::getenv("HOME")) / "Folder With Spaces";
  std::filesystem::create_directories(folder);
  testsupport::WriteBytes(folder / "diduda-vx", "the old program");
  auto const result = Run(VX_PROGRAM, "-d " + (folder / "diduda-vx").string());
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ReadBytes(folder / "diduda-vx"), ReadBytes(VX_PROGRAM));
  EXPECT_EQ(LogMessages(),
            (Lines{L"Finish download,current file md5=" + Md5(VX_PROGRAM),
                   L"Update success.Current Version:" + Wide(VX_VERSION_TEXT), L"====================="}));
  // After the replace, the program goes on to start the launcher.
  EXPECT_NE(result.output.find("no display to show the launcher on"), std::string::npos) << result.output;
}

TEST_F(HandOff, ReplaceModeIntoAMissingFolderGoesOnAsLauncher) {
  std::filesystem::path const target = std::filesystem::path(std::getenv("HOME")) / "missing/diduda-vx";
  auto const result = Run(VX_PROGRAM, "-d " + target.string());
  // The replace fails with code 2 and leaves no file behind, yet the launcher still starts.
  EXPECT_EQ(LogMessages(), (Lines{L"Update failure.Error Code:2", L"====================="}));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_NE(result.output.find("no display to show the launcher on"), std::string::npos) << result.output;
  // Exactly "-d" replaces nothing.
  std::filesystem::remove(std::filesystem::path(config::GetDataFolder()) / "res/update.log");
  auto const bare = Run(VX_PROGRAM, "-d");
  EXPECT_NE(bare.output.find("no display to show the launcher on"), std::string::npos) << bare.output;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(config::GetDataFolder()) / "res/update.log"));
}

}  // namespace
}  // namespace updatetest
