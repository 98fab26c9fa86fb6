#pragma once
// How far an update is, told to whoever shows it (the splash) from the check's worker.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace update {

struct DownloadProgress {
  enum class Stage { None, Downloading, Checking };
  Stage stage = Stage::None;
  std::int64_t received = 0;  // body bytes so far
  std::int64_t total = 0;     // the announced length
  bool operator==(DownloadProgress const&) const = default;
};

// Reports of the download reach the listener at most this often; a change of stage at once.
inline constexpr std::chrono::milliseconds kProgressInterval{250};

// "1.2 MB": bytes in units of 1 MiB with one decimal, rounded down.
std::wstring FormatMegabytes(std::int64_t bytes);

// Passes a download's progress on to a listener: the bytes at most every kProgressInterval on the session's
// clock, the stages as they come, and Stage::None when it ends, however it ends.
class ProgressReporter {
 public:
  using Listener = std::function<void(DownloadProgress const&)>;
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit ProgressReporter(Listener listener) : m_listener(std::move(listener)) {}
  ProgressReporter(ProgressReporter const&) = delete;
  ProgressReporter& operator=(ProgressReporter const&) = delete;
  ~ProgressReporter() { Tell({}); }

  void Downloading(TimePoint now, std::int64_t received, std::int64_t total);
  // The whole download has arrived and is being checked.
  void Checking(std::int64_t total) { Tell({DownloadProgress::Stage::Checking, total, total}); }

 private:
  void Tell(DownloadProgress const& progress);

  Listener m_listener;
  DownloadProgress m_last;
  TimePoint m_lastTold{};
};

}  // namespace update
