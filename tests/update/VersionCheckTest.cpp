// The version check against the demo platform: what the log shows for each kind of answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "Processes.h"
#include "TempFolder.h"
#include "UpdateFixture.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace updatetest {
namespace {

using Lines = std::vector<std::wstring>;

class VersionCheck : public UpdateService {};

TEST_F(VersionCheck, AnswersThatMeanNoUpdate) {
  struct Case {
    std::string answer;
  };
  Case const cases[] = {{"0"}, {"-1"}, {"-100000"}, {"abcde"}, {"-" + std::string(1500, '7')}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.answer.substr(0, 20));
    SetUp();
    Demo().Control("update", {{"answer", c.answer}});
    update::CheckForUpdate(RecordingHooks());
    EXPECT_EQ(LogMessages(), (Lines{RequestAddress(), L"Http QueryInfoStatusCode:200",
                                    L"Server response check version msg:" + Wide(c.answer), L"Finish Update.",
                                    L"====================="}));
  }
  EXPECT_TRUE(m_handOffs.empty());
}

TEST_F(VersionCheck, SendsTheVersionTextUnescapedAndTheApplicationNameAsUserAgent) {
  Demo().Control("update", {{"answer", "0"}});
  update::CheckForUpdate(RecordingHooks());
  // Blanks travel percent-encoded on the wire, as the system's internet functions send them.
  EXPECT_EQ(Demo().Requests(),
            "/getClientVersion.php?p=orvane&g=dorn&v=None%20VerSion%20Supprot\tvx_update_tests\n");
}

TEST_F(VersionCheck, AnErrorStatusIsAnEmptyAnswer) {
  Demo().Control("update", {{"version_status", "404"}, {"answer", "http://127.0.0.1:1/never"}});
  update::CheckForUpdate(RecordingHooks());
  EXPECT_EQ(LogMessages(),
            (Lines{RequestAddress(), L"Http QueryInfoStatusCode:404", L"Server response check version msg:",
                   L"Finish Update.", L"====================="}));
}

TEST_F(VersionCheck, AnUnreachableServiceIsLoggedAsAFailure) {
  // A bound socket that never listens refuses every connection.
  int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
  UseVersionBase("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  update::CheckForUpdate(RecordingHooks());
  ::close(fd);
  Lines const lines = LogMessages();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], L"Try Download File Exception");
  EXPECT_NE(lines[2].find(L"Couldn't connect to server"), std::wstring::npos) << lines[2];
  EXPECT_EQ(Lines(lines.begin() + 3, lines.end()),
            (Lines{L"Server response check version msg:", L"Finish Update.", L"====================="}));
}

// A clock that runs ten times as fast as the real one: to it, a byte every 2.5 s is a byte every 25 s, still
// within the receive time-out of 30 s.
class TenfoldClock : public platform::HttpMediator {
 public:
  std::chrono::steady_clock::time_point Now() const override {
    return m_start + (std::chrono::steady_clock::now() - m_start) * 10;
  }

 private:
  std::chrono::steady_clock::time_point const m_start = std::chrono::steady_clock::now();
};

// A service that trickles its answer never stalls long enough for the receive time-out; the whole check has
// one deadline (15 s), after which it has failed as an unreachable service fails.
TEST_F(VersionCheck, AServiceTooSlowToAnswerIsAFailedCheck) {
  Demo().Control("update", {{"answer", "00000"}, {"trickle_ms", "2500"}});
  auto hooks = RecordingHooks();
  hooks.mediator = std::make_shared<TenfoldClock>();
  auto const start = std::chrono::steady_clock::now();
  update::CheckForUpdate(hooks);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(LogMessages(),
            (Lines{RequestAddress(), L"Http QueryInfoStatusCode:200", L"Try Download File Exception",
                   L"Timeout was reached: the request took longer than 15 seconds",
                   L"Server response check version msg:", L"Finish Update.", L"====================="}));
}

TEST_F(VersionCheck, AnAnswerOfMegabytesIsNoAnswer) {
  Demo().Control("update", {{"answer", "7"}, {"answer_repeat", "3000000"}});
  update::CheckForUpdate(RecordingHooks());
  EXPECT_EQ(LogMessages(),
            (Lines{RequestAddress(), L"Http QueryInfoStatusCode:200", L"Try Download File Exception",
                   L"the answer is longer than 65536 bytes", L"Server response check version msg:",
                   L"Finish Update.", L"====================="}));
}

TEST_F(VersionCheck, ALongerAnswerIsTheDownloadAddressAsItStands) {
  // Not an address at all: the download refuses it.
  Demo().Control("update", {{"answer", "12345x"}});
  update::CheckForUpdate(RecordingHooks());
  EXPECT_EQ(LogMessages(),
            (Lines{RequestAddress(), L"Http QueryInfoStatusCode:200",
                   L"Server response check version msg:12345x", L"ExcuUpdate,URL=12345x",
                   L"Try Download File Exception", L"The URL does not use a recognized protocol: 12345x"}));
  // Trailing blanks stay part of the address.
  SetUp();
  std::string const address = Demo().baseUrl() + "/download/nothing \t";
  Demo().Control("update", {{"answer", address}});
  update::CheckForUpdate(RecordingHooks());
  EXPECT_EQ(LogMessages(), (Lines{RequestAddress(), L"Http QueryInfoStatusCode:200",
                                  L"Server response check version msg:" + Wide(address),
                                  L"ExcuUpdate,URL=" + Wide(address), L"Http QueryInfoStatusCode:404"}));
  EXPECT_NE(Demo().Requests().find("/download/nothing%20%09\t"), std::string::npos) << Demo().Requests();
}

TEST_F(VersionCheck, DeletesALeftOverDownloadFirst) {
  std::filesystem::create_directories(std::filesystem::path(TempExe()).parent_path());
  testsupport::WriteBytes(TempExe(), "left over");
  Demo().Control("update", {{"answer", "0"}});
  update::CheckForUpdate(RecordingHooks());
  EXPECT_FALSE(platform::PathFileExists(TempExe()));
}

// The download belongs to one check at a time; a second launcher leaves it alone, asks nothing and says why.
TEST_F(VersionCheck, WhileAnotherCheckHoldsTheDownloadNothingIsAskedOrDeleted) {
  std::filesystem::create_directories(std::filesystem::path(TempExe()).parent_path());
  testsupport::WriteBytes(TempExe(), "being downloaded");
  {
    auto const held = platform::FileLock::TryLock(TempExe() + L".lock");
    ASSERT_TRUE(held);
    update::CheckForUpdate(RecordingHooks());
    EXPECT_EQ(LogMessages(), (Lines{L"Another update of this program is running, check skipped."}));
    EXPECT_EQ(testsupport::ReadBytes(TempExe()), "being downloaded");
    EXPECT_EQ(Demo().Requests(), "");
  }
  // Once it is free, the next check is the ordinary one.
  Demo().Control("update", {{"answer", "0"}});
  update::CheckForUpdate(RecordingHooks());
  EXPECT_FALSE(platform::PathFileExists(TempExe()));
  EXPECT_EQ(LogMessages().back(), L"=====================");
}

// A download that some process runs (a replace-mode copy at work, or a launcher after a failed replace)
// is neither deleted nor written by another launcher's check.
TEST_F(VersionCheck, ADownloadThatAProcessRunsIsKept) {
  std::filesystem::create_directories(std::filesystem::path(TempExe()).parent_path());
  std::filesystem::copy_file("/bin/sleep", TempExe());
  auto const size = std::filesystem::file_size(TempExe());
  {
    testsupport::SpawnedProcess const sleeper({platform::ToUtf8(TempExe()), "30"});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return platform::IsProgramRunning(TempExe()); }));
    update::CheckForUpdate(RecordingHooks());
  }
  EXPECT_EQ(std::filesystem::file_size(TempExe()), size);
  Lines const lines = LogMessages();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with(L"Content length:")) << lines.back();
  EXPECT_TRUE(m_handOffs.empty());
}

}  // namespace
}  // namespace updatetest
