// The download against the demo platform: faults of the transfer and the signature check. A hand-off is
// recorded here instead of ending the test program; HandOffTest runs the real one.
#include <thread>

#include "TempFolder.h"
#include "UpdateFixture.h"
#include "platform/CodeSignature.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "update/FileUtils.h"
#include "update/UpdateRules.h"

namespace updatetest {
namespace {

using Lines = std::vector<std::wstring>;

std::filesystem::path Offer(std::string const& name) {
  return std::filesystem::path(VX_DEMO_OFFERS) / name;
}

std::wstring Md5(std::wstring const& path) {
  std::wstring text;
  EXPECT_TRUE(update::GetFileMd5(path, text));
  return text;
}

// A clock that moves a second on every look, so that a stalled body times out in moments.
class FastClock : public platform::HttpMediator {
 public:
  std::chrono::steady_clock::time_point Now() const override { return m_now += std::chrono::seconds(1); }

 private:
  mutable std::chrono::steady_clock::time_point m_now{};
};

class Download : public UpdateService {
 protected:
  // The log lines of a check that offers the download, up to and including "ExcuUpdate".
  Lines Offered() const {
    return {RequestAddress(), L"Http QueryInfoStatusCode:200",
            L"Server response check version msg:" + DownloadUrl(), L"ExcuUpdate,URL=" + DownloadUrl()};
  }
  static Lines Plus(Lines lines, Lines const& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  }
  static std::wstring Length(std::uintmax_t size) { return L"Content length:" + std::to_wstring(size); }
};

TEST_F(Download, AGoodSignedProgramIsHandedOver) {
  update::CheckForUpdate(RecordingHooks());
  auto const size = std::filesystem::file_size(Offer("good"));
  EXPECT_EQ(LogMessages(), Plus(Offered(), {L"Http QueryInfoStatusCode:200", Length(size),
                                            L"Finish download,file size=" + std::to_wstring(size),
                                            L"Finish download,file md5=" + Md5(Offer("good").wstring())}));
  EXPECT_EQ(testsupport::ReadBytes(TempExe()), testsupport::ReadBytes(Offer("good")));
  std::wstring const target = platform::GetAppDataFolder() + L"/kelvogo/dorn/vx_update_tests";
  ASSERT_EQ(m_handOffs.size(), 1u);
  EXPECT_EQ(m_handOffs[0], std::make_pair(TempExe(), target));
}

// The publisher's renewed certificate (new key, same subject, same root) signs as the same signer.
TEST_F(Download, AProgramSignedWithTheRenewedCertificateIsHandedOver) {
  Demo().Control("update", {{"offer", "renewed"}});
  update::CheckForUpdate(RecordingHooks());
  ASSERT_EQ(m_handOffs.size(), 1u);
  EXPECT_EQ(testsupport::ReadBytes(TempExe()), testsupport::ReadBytes(Offer("renewed")));
}

// An installed copy whose own certificate ran out (signed before renewal, without a time stamp) still
// takes the publisher's releases.
TEST_F(Download, AProgramWhoseCertificateRanOutStillTakesItsPublishersRelease) {
  std::wstring const running = platform::GetAppDataFolder() + L"/running-lapsed";
  platform::SigningMaterial const lapsed{
      Wide(VX_TEST_PKI_DIR "/lapsed.pem"), Wide(VX_TEST_PKI_DIR "/lapsed.key"), {}, {}, {}};
  platform::Error error;
  ASSERT_TRUE(platform::SignFile(Wide(VX_UPDATE_DRIVER), running, lapsed, &error)) << error.message;
  auto hooks = RecordingHooks();
  hooks.runningExecutable = running;
  update::CheckForUpdate(hooks);
  EXPECT_EQ(m_handOffs.size(), 1u);
}

TEST_F(Download, OnlyAProgramSignedLikeTheRunningOneIsStarted) {
  for (std::string offer : {"unsigned", "tampered", "other", "expired", "revoked"}) {
    SCOPED_TRACE(offer);
    SetUp();
    Demo().Control("update", {{"offer", offer}});
    update::CheckForUpdate(RecordingHooks());
    auto const size = std::filesystem::file_size(Offer(offer == "tampered" ? "good" : offer));
    EXPECT_EQ(LogMessages(), Plus(Offered(), {L"Http QueryInfoStatusCode:200", Length(size),
                                              L"Finish download,file size=" + std::to_wstring(size),
                                              L"Finish download,file md5=" + Md5(TempExe())}));
    EXPECT_EQ(std::filesystem::file_size(TempExe()), size);  // it stays until the next check
  }
  // Well signed, but not newer than the running program (1.0.1.0): a replayed older release, or an offer of
  // the same version, which would otherwise be fetched again at every start.
  for (auto const& [offer, version] : {std::pair<std::string, std::wstring>{"same", Wide(VX_VERSION_TEXT)},
                                       {"older", Wide(VX_OLDER_VERSION_TEXT)}}) {
    SCOPED_TRACE(offer);
    SetUp();
    Demo().Control("update", {{"offer", offer}});
    update::CheckForUpdate(RecordingHooks());
    auto const size = std::filesystem::file_size(Offer(offer));
    EXPECT_EQ(LogMessages(), Plus(Offered(), {L"Http QueryInfoStatusCode:200", Length(size),
                                              L"Finish download,file size=" + std::to_wstring(size),
                                              L"Finish download,file md5=" + Md5(TempExe()),
                                              L"ERROR!Download version " + version + L" is not newer than " +
                                                  Wide(VX_VERSION_TEXT) + L",exit"}));
  }
  // A running program without signature never hands over, not even to a good download.
  SetUp();
  auto hooks = RecordingHooks();
  hooks.runningExecutable = Wide(VX_PROGRAM_WITHOUT_NOTE);
  update::CheckForUpdate(hooks);
  EXPECT_TRUE(platform::PathFileExists(TempExe()));
  EXPECT_TRUE(m_handOffs.empty());
}

TEST_F(Download, TransferFaultsStopWithoutAHandOff) {
  auto const size = std::filesystem::file_size(Offer("good"));
  struct Case {
    std::map<std::string, std::string> settings;
    Lines tail;                 // the lines after "ExcuUpdate"
    std::intmax_t leftInCache;  // bytes of the temporary file afterwards; -1: no file
  };
  Case const cases[] = {
      {{{"status", "404"}}, {L"Http QueryInfoStatusCode:404"}, -1},
      {{{"length", "none"}},
       {L"Http QueryInfoStatusCode:200", Length(0), L"ERROR!Before download dwFileSize == dwToatlSize,exit"},
       0},
      {{{"length", "short"}},
       {L"Http QueryInfoStatusCode:200", Length(size)},
       static_cast<std::intmax_t>(size) - 1000},
      // An announced length past the limit (and past 32 bits) is refused before the file is created.
      {{{"length", "huge"}},
       {L"Http QueryInfoStatusCode:200", Length(size + (std::uintmax_t{1} << 32)),
        L"ERROR!Content length is larger than the limit of " + std::to_wstring(update::kMaxDownloadBytes) +
            L" bytes,exit"},
       -1},
      // HTTP reads exactly the announced length; what the file then holds fails the signature check.
      {{{"length", "long"}},
       {L"Http QueryInfoStatusCode:200", Length(size - 1000),
        L"Finish download,file size=" + std::to_wstring(size - 1000), L"Finish download,file md5=?"},
       static_cast<std::intmax_t>(size) - 1000},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.settings.begin()->first + "=" + c.settings.begin()->second);
    SetUp();
    Demo().Control("update", c.settings);
    update::CheckForUpdate(RecordingHooks());
    Lines expected = Plus(Offered(), c.tail);
    if (expected.back() == L"Finish download,file md5=?")
      expected.back() = L"Finish download,file md5=" + Md5(TempExe());
    EXPECT_EQ(LogMessages(), expected);
    std::error_code noFile;
    EXPECT_EQ(static_cast<std::intmax_t>(std::filesystem::file_size(TempExe(), noFile)), c.leftInCache);
  }
  EXPECT_TRUE(m_handOffs.empty());
}

TEST_F(Download, FailuresOfTheConnectionAreLoggedWithTheirText) {
  struct Case {
    std::map<std::string, std::string> settings;
    std::wstring text;  // the start of the error text
  };
  Case const cases[] = {
      {{{"offer", "loop"}}, L"Number of redirects hit maximum amount"},
      {{{"stall_after", "3000"}}, L"Timeout was reached: no data received for 30 seconds"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    Demo().Control("update", c.settings);
    auto hooks = RecordingHooks();
    hooks.mediator = std::make_shared<FastClock>();
    update::CheckForUpdate(hooks);
    Lines const lines = LogMessages();
    ASSERT_GE(lines.size(), 2u);
    Lines tail(lines.end() - 2, lines.end());
    EXPECT_EQ(tail[0], L"Try Download File Exception");
    EXPECT_TRUE(tail[1].starts_with(c.text)) << tail[1];
    EXPECT_LE(tail[1].size(), 255u);
  }
  EXPECT_TRUE(m_handOffs.empty());
}

}  // namespace
}  // namespace updatetest
