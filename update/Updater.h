#pragma once
// The self-update task: asks the version service whether a newer program exists and, when it names one,
// downloads it into the cache folder, checks it and hands over to it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileLock.h"
#include "platform/Http.h"
#include "platform/OpenedProgram.h"
#include "update/DownloadProgress.h"

namespace update {

// Starts the checked download (the very file that was opened and checked, not whatever its path names by
// now) in replace mode and ends this process; returns false (and the process goes on) only when the
// program could not be started.
bool HandOff(platform::OpenedProgram const& download, std::wstring const& targetExe);

// What the updater takes from its surroundings; tests plug their own pieces here.
struct UpdaterHooks {
  platform::HttpSessionFactory openSession = platform::OpenHttpSession;
  std::shared_ptr<platform::HttpMediator const> mediator = std::make_shared<platform::HttpMediator>();
  // The program whose signer a download must share and whose version it must pass; the running
  // executable when empty.
  std::wstring runningExecutable;
  std::function<bool(platform::OpenedProgram const& download, std::wstring const& targetExe)> handOff =
      HandOff;
  // Told on the check's thread how far a download is (see ProgressReporter); none when empty.
  std::function<void(DownloadProgress const&)> onProgress;
};

class CUpdater {
 public:
  // `tempName` is string 118, `installSubPath` string 119 + string 117 + "/". Prepares the cache folder,
  // takes the download for this check (see AnotherCheckRuns) and deletes a download left there by an
  // earlier run, unless a program runs from it.
  CUpdater(std::wstring const& tempName, std::wstring const& installSubPath, UpdaterHooks hooks = {});

  // Whether another check (of any process) holds the temporary download; this one must then neither
  // ask nor download.
  bool AnotherCheckRuns() const { return m_bOtherCheckRuns; }
  // True when the service offers an update; m_strDownloadUrl then holds its address.
  bool QueryVersion(std::wstring const& base, std::wstring const& query, std::wstring const& version);
  // The body of a successful GET, or the empty text.
  std::wstring HttpGetText(std::wstring const& url);
  // Downloads, checks and hands over; returns when any of it fails.
  void DownloadAndHandOff(std::wstring const& url);

  std::wstring m_strRequestUrl;
  std::wstring m_strTempExe;
  std::wstring m_strTargetExe;
  std::wstring m_strDownloadUrl;

 private:
  std::wstring RunningProgram() const;
  bool IsSignedLikeRunningProgram(std::string_view download) const;
  bool IsNewerThanRunningAndInstalledProgram(std::string_view download) const;

  UpdaterHooks m_hooks;
  std::optional<platform::FileLock> m_downloadLock;
  bool m_bOtherCheckRuns = false;
};

// One version check, with the download and hand-off when an update is offered.
void CheckForUpdate(UpdaterHooks hooks = {});
// Whether a CheckForUpdate of this process is running (on any thread).
bool IsCheckRunning();

}  // namespace update
