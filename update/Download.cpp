#include <exception>

#include "platform/CodeSignature.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Resource.h"
#include "platform/Text.h"
#include "platform/VersionNote.h"
#include "update/DownloadPace.h"
#include "update/DownloadProgress.h"
#include "update/FileUtils.h"
#include "update/RevocationLists.h"
#include "update/Transfer.h"
#include "update/UpdateLog.h"
#include "update/UpdateRules.h"
#include "update/Updater.h"

namespace update {
namespace {

// The download's bytes are checked before anything runs them; bytes that fail, or a download that never
// completed, are deleted rather than left at a fixed path for whatever looks there next.
class UnverifiedDownload {
 public:
  explicit UnverifiedDownload(std::wstring path) : m_path(std::move(path)) {}
  UnverifiedDownload(UnverifiedDownload const&) = delete;
  UnverifiedDownload& operator=(UnverifiedDownload const&) = delete;
  ~UnverifiedDownload() {
    if (!m_kept) (void)platform::DeleteFile(m_path);
  }
  void Keep() { m_kept = true; }

 private:
  std::wstring m_path;
  bool m_kept = false;
};

std::string VendorRoots() {
  return platform::FindResource("CERT", "vendor-root").value_or("");
}

}  // namespace

std::wstring CUpdater::RunningProgram() const {
  return m_hooks.runningExecutable.empty() ? std::wstring(L"/proc/self/exe") : m_hooks.runningExecutable;
}

// A replayed older release (the version service may be plain HTTP), or an offer of this very version,
// is well signed but must not replace what runs, nor the installed copy that it would be written over: the
// running program may be older than that copy (an old download started by hand).
bool CUpdater::IsNewerThanRunningAndInstalledProgram(std::string_view download) const {
  auto const note = platform::FindVersionNote(download);
  std::wstring const offered = note ? platform::FromUtf8(*note) : std::wstring(kNoVersionText);
  for (std::wstring const& program : {RunningProgram(), m_strTargetExe}) {
    // No installed copy (yet) stops nothing; one without a version is older than any download.
    std::wstring const version = GetFileVersionText(program);
    if (version.empty() || IsNewerVersion(offered, version)) continue;
    WriteUpdateLog(L"ERROR!Download version " + offered + L" is not newer than " + version + L",exit");
    return false;
  }
  return true;
}

bool CUpdater::IsSignedLikeRunningProgram(std::string_view download) const {
  std::wstring const running = RunningProgram();
  std::string const roots = VendorRoots();
  platform::Error error;
  // A missing list is no proof that nothing was revoked: the download is refused without a current one.
  RevocationListCache lists(RevocationListFolder(), m_hooks.openSession, *m_hooks.mediator);
  auto const offered = platform::VerifySignedBytes(download, roots, &lists, &error);
  if (!offered) {
    platform::OutputDebugString(L"update: the download is not started: " + platform::FromUtf8(error.message));
    return false;
  }
  auto const own = platform::ReadProgramSigner(running, roots, &error);
  if (!own) {
    platform::OutputDebugString(L"update: this program cannot hand over: " +
                                platform::FromUtf8(error.message));
    return false;
  }
  if (*offered != *own) platform::OutputDebugString(L"update: the download has another signer; not started");
  return *offered == *own;
}

void CUpdater::DownloadAndHandOff(std::wstring const& url) {
  WriteUpdateLog(L"ExcuUpdate,URL=" + url);
  platform::Error error;
  try {
    // The download keeps a least pace and a deadline of its own (DownloadPace), judged on every turn of the
    // transfer: a server that trickles its bytes just often enough to escape the stall time-out would
    // otherwise hold the login page away for as long as it likes. The same turns report how far it is.
    platform::HttpMediator const& clock = *m_hooks.mediator;
    DownloadPace pace(clock.Now());
    ProgressReporter progress(m_hooks.onProgress);
    std::int64_t total = 0;
    auto const watch = [&](std::uint64_t received, platform::Error* failure) {
      auto const now = clock.Now();
      if (!pace.Note(now, received, failure)) return false;
      if (total > 0) progress.Downloading(now, static_cast<std::int64_t>(received), total);
      return true;
    };
    auto session = m_hooks.openSession(clock, {.watch = watch});
    auto response = session->OpenUrl(url, &error);
    if (!response)
      return WriteUpdateLogFailure(L"Try Download File Exception", platform::FromUtf8(error.message));
    WriteUpdateLog(platform::FormatText(L"Http QueryInfoStatusCode:%ld", response->StatusCode()));
    if (response->StatusCode() >= 400) return;
    total = AnnouncedLength(platform::FromUtf8(response->ContentLengthText().value_or("")));
    WriteUpdateLog(platform::FormatText(L"Content length:%lld", static_cast<long long>(total)));
    if (!IsAnnouncedLengthAllowed(total)) {
      // Refused before the temporary file is even created.
      WriteUpdateLog(platform::FormatText(L"ERROR!Content length is larger than the limit of %lld bytes,exit",
                                          static_cast<long long>(kMaxDownloadBytes)));
      return;
    }
    // The download is always a new file of its own (the check deleted what an earlier run left): nothing
    // put at its path since, a link included, is followed or written into. So it starts empty, and an
    // announced length of nothing is nothing to download.
    if (total == 0) {
      WriteUpdateLog(L"ERROR!Before download dwFileSize == dwToatlSize,exit");
      return;
    }
    auto file = platform::AppendingFile::CreateNew(m_strTempExe, &error);
    if (!file) {
      platform::OutputDebugString(L"update: the download cannot be created: " +
                                  platform::FromUtf8(error.message));
      return;
    }
    UnverifiedDownload unverified(m_strTempExe);
    pace.StartBody(clock.Now(), total);
    auto const got = ReceiveInto(*file, *response, /*have=*/0, total, &error);
    if (!got) return WriteUpdateLogFailure(L"Try Download File Exception", platform::FromUtf8(error.message));
    file.reset();
    response.reset();
    if (!IsDownloadComplete(/*have=*/0, *got, total)) return;
    progress.Checking(total);
    WriteUpdateLog(platform::FormatText(L"Finish download,file size=%lld", static_cast<long long>(total)));
    // From here on the download is one open file: its bytes are hashed, checked and started, so nothing
    // put at its path in the meantime is ever started.
    auto const download = platform::OpenedProgram::Open(m_strTempExe, &error);
    auto const bytes = download ? download->ReadBytes(&error) : std::nullopt;
    WriteUpdateLog(L"Finish download,file md5=" + (bytes ? GetBytesMd5(*bytes) : std::wstring()));
    if (!bytes) {
      platform::OutputDebugString(L"update: the download is not started: " +
                                  platform::FromUtf8(error.message));
      return;
    }
    if (!IsSignedLikeRunningProgram(*bytes)) return;
    if (!IsNewerThanRunningAndInstalledProgram(*bytes)) return;
    // Checked: a program that cannot be started stays, as one that runs from it keeps it.
    unverified.Keep();
    m_hooks.handOff(*download, m_strTargetExe);
  } catch (std::exception const& e) {
    WriteUpdateLogFailure(L"Try Download File Exception", platform::FromUtf8(e.what()));
  }
}

}  // namespace update
