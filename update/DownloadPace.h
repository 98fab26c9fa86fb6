#pragma once
// The pace a download must keep, judged on the HTTP session's clock while it runs: a least rate over a
// sliding window for the body, and one deadline for the whole download that grows with its length.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/Error.h"

namespace update {

// A body that brings fewer than kLeastDownloadRate bytes a second over any kRateWindow ends the download.
inline constexpr std::int64_t kLeastDownloadRate = 16 * 1024;
inline constexpr std::chrono::seconds kRateWindow{20};
// The whole download (connecting, redirects, headers and body) ends by this margin plus the time its
// announced length takes at the least rate.
inline constexpr std::chrono::seconds kDeadlineMargin{60};

// kDeadlineMargin + announcedLength / kLeastDownloadRate; a length not above 0 adds nothing.
std::chrono::milliseconds DownloadDeadline(std::int64_t announcedLength);

class DownloadPace {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // `opened` is when the download's request started; until the length is known the deadline is the margin.
  explicit DownloadPace(TimePoint opened);
  // The answer's headers arrived at `now`, announcing `length` bytes: the body's rate counts from here, and
  // the deadline takes the length.
  void StartBody(TimePoint now, std::int64_t length);
  // Notes that `received` body bytes have arrived by `now`; false, with the reason in *error, when the
  // download has to end. A body that holds its announced length is not judged any more.
  [[nodiscard]] bool Note(TimePoint now, std::uint64_t received, platform::Error* error = nullptr);

 private:
  struct Sample {
    TimePoint at;
    std::uint64_t bytes;
  };
  bool IsPastDeadline(TimePoint now, platform::Error* error) const;

  TimePoint const m_opened;
  std::chrono::milliseconds m_deadline;
  std::uint64_t m_length = 0;
  // What had arrived when; the oldest is the newest one at least a window before the last note.
  std::deque<Sample> m_samples;
};

}  // namespace update
