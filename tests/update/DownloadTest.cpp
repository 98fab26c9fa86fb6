// The download against the demo platform: faults of the transfer and the signature check. A hand-off is
// recorded here instead of ending the test program; HandOffTest runs the real one.
#include <thread>

#include "TempFolder.h"
#include "UpdateFixture.h"
#include "VersionedCopy.h"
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

// The MD5 of a file's first `size` bytes.
std::wstring Md5(std::wstring const& path, std::uintmax_t size) {
  return update::GetBytesMd5(testsupport::ReadBytes(path).substr(0, size));
}

// What the demo platform sends for an offer: "tampered" is "good" with its middle byte's lowest bit flipped.
std::string SentBytes(std::string const& offer) {
  std::string bytes = testsupport::ReadBytes(Offer(offer == "tampered" ? "good" : offer));
  if (offer == "tampered") bytes[bytes.size() / 2] ^= 0x01;
  return bytes;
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
    EXPECT_EQ(LogMessages(),
              Plus(Offered(), {L"Http QueryInfoStatusCode:200", Length(size),
                               L"Finish download,file size=" + std::to_wstring(size),
                               L"Finish download,file md5=" + update::GetBytesMd5(SentBytes(offer))}));
    EXPECT_FALSE(std::filesystem::exists(TempExe()));  // unverified bytes do not stay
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
                                              L"Finish download,file md5=" + Md5(Offer(offer).wstring()),
                                              L"ERROR!Download version " + version + L" is not newer than " +
                                                  Wide(VX_VERSION_TEXT) + L",exit"}));
    EXPECT_FALSE(std::filesystem::exists(TempExe()));
  }
  // A running program without signature never hands over, not even to a good download.
  SetUp();
  auto hooks = RecordingHooks();
  hooks.runningExecutable = Wide(VX_PROGRAM_WITHOUT_NOTE);
  update::CheckForUpdate(hooks);
  EXPECT_FALSE(platform::PathFileExists(TempExe()));
  EXPECT_TRUE(m_handOffs.empty());
}

// The launcher may run an older file than the installed copy (an old download started by hand): a replayed
// release that is newer than the running program but not than the installed copy must not replace it.
TEST_F(Download, OnlyADownloadNewerThanTheInstalledCopyIsHandedOver) {
  std::wstring const next = Wide(VX_NEXT_VERSION_TEXT);
  struct Case {
    std::string installed;  // the installed copy's version; "none": no version note; "": no installed copy
    bool handedOver;
  };
  Case const cases[] = {
      {"", true}, {"none", true}, {VX_VERSION_TEXT, true}, {"1.0.9.0", false}, {VX_NEXT_VERSION_TEXT, false}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.installed);
    SetUp();
    std::filesystem::path const installed = platform::GetAppDataFolder() + L"/kelvogo/dorn/vx_update_tests";
    std::filesystem::remove(installed);
    if (c.installed == "none")
      testsupport::WriteBytes(installed, "an installed copy without version");
    else if (!c.installed.empty())
      testsupport::CopyWithVersion(VX_PROGRAM, installed, c.installed);
    update::CheckForUpdate(RecordingHooks());
    EXPECT_EQ(m_handOffs.size(), c.handedOver ? 1u : 0u);
    if (!c.handedOver) {
      EXPECT_EQ(LogMessages().back(),
                L"ERROR!Download version " + next + L" is not newer than " + Wide(c.installed) + L",exit");
    }
    m_handOffs.clear();
    std::filesystem::remove(installed);
  }
}

// The download is a file of its own: a link put at its path after the check cleared it is never followed.
TEST_F(Download, ALinkAtTheDownloadsPathIsNotFollowed) {
  std::filesystem::path const victim = std::filesystem::path(std::getenv("HOME")) / "the players file";
  testsupport::WriteBytes(victim, "kept");
  auto hooks = RecordingHooks();
  int sessions = 0;
  hooks.openSession = [&](platform::HttpMediator const& mediator, platform::HttpOptions const& options) {
    if (++sessions == 2) std::filesystem::create_symlink(victim, TempExe());  // the download's session
    return platform::OpenHttpSession(mediator, options);
  };
  update::CheckForUpdate(hooks);
  EXPECT_EQ(sessions, 2);
  EXPECT_EQ(std::filesystem::file_size(victim), 4u) << "the download was written through the link";
  EXPECT_TRUE(m_handOffs.empty());
}

// Whatever stops the download, nothing of it stays in the cache folder.
TEST_F(Download, TransferFaultsStopWithoutAHandOff) {
  auto const size = std::filesystem::file_size(Offer("good"));
  struct Case {
    std::map<std::string, std::string> settings;
    Lines tail;  // the lines after "ExcuUpdate"
  };
  Case const cases[] = {
      {{{"status", "404"}}, {L"Http QueryInfoStatusCode:404"}},
      {{{"length", "none"}},
       {L"Http QueryInfoStatusCode:200", Length(0), L"ERROR!Before download dwFileSize == dwToatlSize,exit"}},
      {{{"length", "short"}}, {L"Http QueryInfoStatusCode:200", Length(size)}},
      // An announced length past the limit (and past 32 bits) is refused before the file is created.
      {{{"length", "huge"}},
       {L"Http QueryInfoStatusCode:200", Length(size + (std::uintmax_t{1} << 32)),
        L"ERROR!Content length is larger than the limit of " + std::to_wstring(update::kMaxDownloadBytes) +
            L" bytes,exit"}},
      // HTTP reads exactly the announced length; what the file then holds fails the signature check.
      {{{"length", "long"}},
       {L"Http QueryInfoStatusCode:200", Length(size - 1000),
        L"Finish download,file size=" + std::to_wstring(size - 1000), L"Finish download,file md5=?"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.settings.begin()->first + "=" + c.settings.begin()->second);
    SetUp();
    Demo().Control("update", c.settings);
    update::CheckForUpdate(RecordingHooks());
    Lines expected = Plus(Offered(), c.tail);
    if (expected.back() == L"Finish download,file md5=?")
      expected.back() = L"Finish download,file md5=" + Md5(Offer("good").wstring(), size - 1000);
    EXPECT_EQ(LogMessages(), expected);
    EXPECT_FALSE(std::filesystem::exists(TempExe()));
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
      // A stalled body ends by the least rate (20 s below 16 KiB a second), before 30 s without a byte.
      {{{"stall_after", "3000"}}, L"The download is too slow: "},
      // A byte every 25 s never stalls for 30 s; it is far below the least rate.
      {{{"rate_bps", "0.04"}}, L"The download is too slow: "},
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
    EXPECT_FALSE(std::filesystem::exists(TempExe()));  // nothing half-downloaded stays
  }
  EXPECT_TRUE(m_handOffs.empty());
}

// A download that ended too slow is a failed update like any other: the next check downloads again.
TEST_F(Download, TheCheckAfterATooSlowDownloadTriesAgain) {
  Demo().Control("update", {{"rate_bps", "100"}});
  auto hooks = RecordingHooks();
  hooks.mediator = std::make_shared<FastClock>();
  update::CheckForUpdate(hooks);
  EXPECT_TRUE(m_handOffs.empty());
  EXPECT_FALSE(std::filesystem::exists(TempExe()));
  Demo().Control("update", {{"rate_bps", "0"}});
  update::CheckForUpdate(RecordingHooks());
  ASSERT_EQ(m_handOffs.size(), 1u);
  EXPECT_EQ(testsupport::ReadBytes(TempExe()), testsupport::ReadBytes(Offer("good")));
}

// Whoever shows the update hears how far it is: the bytes as they come, then the check, then nothing.
TEST_F(Download, TellsHowFarItIs) {
  auto const size = static_cast<std::int64_t>(std::filesystem::file_size(Offer("good")));
  // About two seconds of transfer, well above the least rate, so that several reports come.
  Demo().Control("update", {{"rate_bps", std::to_string(size / 2)}});
  std::vector<update::DownloadProgress> told;
  auto hooks = RecordingHooks();
  hooks.onProgress = [&](update::DownloadProgress const& progress) { told.push_back(progress); };
  update::CheckForUpdate(hooks);
  ASSERT_EQ(m_handOffs.size(), 1u);
  using Stage = update::DownloadProgress::Stage;
  ASSERT_GE(told.size(), 5u);  // three reports of bytes at least, the check, the end
  std::vector<update::DownloadProgress> const bytes(told.begin(), told.end() - 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bytes[i].stage, Stage::Downloading);
    EXPECT_EQ(bytes[i].total, size);
    EXPECT_LE(bytes[i].received, size);
    if (i > 0) {
      EXPECT_GT(bytes[i].received, bytes[i - 1].received);
    }
  }
  EXPECT_EQ(told[told.size() - 2], (update::DownloadProgress{Stage::Checking, size, size}));
  EXPECT_EQ(told.back(), update::DownloadProgress{});
}

}  // namespace
}  // namespace updatetest
