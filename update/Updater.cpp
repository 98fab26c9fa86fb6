#include "update/Updater.h"

#include <atomic>
#include <exception>

#include "config/BrandStrings.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "update/FileUtils.h"
#include "update/UpdateLog.h"
#include "update/UpdateRules.h"

namespace update {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kReadChunk = 1024;
// The answer is a number or an address; anything longer than this is no answer at all.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
// The whole version question, connecting included: past it the check has failed, as it fails when the
// service cannot be reached, and the login page shows. The service answers a few bytes at once; a service
// that needs longer is as good as down for a player who waits on the splash.
constexpr auto kVersionCheckDeadline = 15s;

std::atomic<int> g_runningChecks{0};

// Counts a check as running while it lives.
struct RunningCheck {
  RunningCheck() { ++g_runningChecks; }
  ~RunningCheck() { --g_runningChecks; }
  RunningCheck(RunningCheck const&) = delete;
  RunningCheck& operator=(RunningCheck const&) = delete;
};

std::wstring RequestAddress(std::wstring const& base, std::wstring const& query,
                            std::wstring const& version) {
  return platform::FormatText(L"%ls/%ls%ls", base.c_str(), query.c_str(), version.c_str());
}

// The body of the answer, or nullopt with the reason.
std::optional<std::string> ReadAnswer(platform::HttpSession& session, std::wstring const& url,
                                      platform::Error* error) {
  auto response = session.OpenUrl(url, error);
  if (!response) return std::nullopt;
  WriteUpdateLog(platform::FormatText(L"Http QueryInfoStatusCode:%ld", response->StatusCode()));
  if (response->StatusCode() >= 400) return std::string();
  std::string body;
  char chunk[kReadChunk];
  for (;;) {
    auto const got = response->Read(chunk, sizeof chunk, error);
    if (!got) return std::nullopt;
    body.append(chunk, *got);
    if (body.size() > kMaxAnswerBytes)
      return platform::Fail(error, 0,
                            "the answer is longer than " + std::to_string(kMaxAnswerBytes) + " bytes"),
             std::nullopt;
    if (*got < sizeof chunk) return body;
  }
}

}  // namespace

CUpdater::CUpdater(std::wstring const& tempName, std::wstring const& installSubPath, UpdaterHooks hooks)
    : m_hooks(std::move(hooks)) {
  std::wstring const appData = platform::GetAppDataFolder();
  std::wstring const ownPath = platform::GetModuleFileName();
  m_strTempExe = appData + L"/cache";
  if (!platform::PathFileExists(m_strTempExe)) (void)platform::CreateDirectory(m_strTempExe);
  m_strTempExe += tempName;
  // The download belongs to one check at a time: launchers of the same data (two accounts started at
  // once) would otherwise delete or write each other's download.
  // (A cache folder where no lock file can be made takes no download either; the check goes on as usual.)
  if (auto lock = platform::FileLock::TryLock(m_strTempExe + L".lock", &m_bOtherCheckRuns))
    m_downloadLock.emplace(std::move(*lock));
  // A program that runs from the download keeps it: a replace-mode copy still at work, or a replace that
  // failed and went on as the launcher from this very file (deleting its own file would cost it its
  // version, so it would be offered the update it is and fetch itself again and again).
  if (!m_bOtherCheckRuns && platform::PathFileExists(m_strTempExe) &&
      !platform::IsRunningProgram(m_strTempExe) && !platform::IsProgramRunning(m_strTempExe))
    (void)platform::DeleteFile(m_strTempExe);
  m_strTargetExe = appData + installSubPath + platform::FileNamePart(ownPath);
}

bool CUpdater::QueryVersion(std::wstring const& base, std::wstring const& query,
                            std::wstring const& version) {
  m_strRequestUrl = RequestAddress(base, query, version);
  std::wstring const body = HttpGetText(m_strRequestUrl);
  WriteUpdateLog(L"Server response check version msg:" + body);
  if (!OffersUpdate(body)) {
    WriteUpdateLog(L"Finish Update.");
    WriteUpdateLog(kLogSeparator);
    return false;
  }
  m_strDownloadUrl = body;
  return true;
}

std::wstring CUpdater::HttpGetText(std::wstring const& url) {
  platform::Error error;
  try {
    auto session = m_hooks.openSession(*m_hooks.mediator,
                                       {.connectTimeout = 5000ms, .totalTimeout = kVersionCheckDeadline});
    if (auto const body = ReadAnswer(*session, url, &error)) return platform::FromUtf8(*body);
  } catch (std::exception const& e) {
    error.message = e.what();
  }
  WriteUpdateLogFailure(L"Try Download File Exception", platform::FromUtf8(error.message));
  return {};
}

void CheckForUpdate(UpdaterHooks hooks) {
  RunningCheck const running;
  using config::LoadBrandString;
  TrimUpdateLog();
  CUpdater updater(
      LoadBrandString(config::IDS_UPDATE_TEMP_EXE),
      LoadBrandString(config::IDS_INSTALL_SUBPATH) + LoadBrandString(config::IDS_GAME_CODE) + L"/",
      std::move(hooks));
  if (updater.AnotherCheckRuns()) {
    WriteUpdateLog(L"Another update of this program is running, check skipped.");
    return;
  }
  std::wstring const base = LoadBrandString(config::IDS_VERSION_URL);
  std::wstring const query = LoadBrandString(config::IDS_VERSION_QUERY);
  std::wstring const version = GetFileVersionText(platform::GetModuleFileName());
  WriteUpdateLog(RequestAddress(base, query, version));
  if (updater.QueryVersion(base, query, version)) updater.DownloadAndHandOff(updater.m_strDownloadUrl);
}

bool IsCheckRunning() {
  return g_runningChecks > 0;
}

}  // namespace update
