/*
 * Formats byte counts and thins out progress reports. Downloading reports on a change of stage and
 * after that at most every kProgressInterval. Tell drops a report equal to the last one and passes
 * the rest to the listener.
 */
#include "update/DownloadProgress.h"

#include "platform/Text.h"

namespace update {

std::wstring FormatMegabytes(std::int64_t bytes) {
  constexpr std::int64_t kMiB = 1024 * 1024;
  std::int64_t const n = bytes > 0 ? bytes : 0;
  // For 1572864 bytes: 1572864 / 1048576 = 1 and 524288 * 10 / 1048576 = 5, giving "1.5 MB". A
  // negative count shows "0.0 MB".
  return platform::FormatText(L"%lld.%lld MB", static_cast<long long>(n / kMiB),
                              static_cast<long long>(n % kMiB * 10 / kMiB));
}

void ProgressReporter::Downloading(TimePoint now, std::int64_t received, std::int64_t total) {
  bool const first = m_last.stage != DownloadProgress::Stage::Downloading;
  // The first report after another stage passes at once, whatever the time.
  if (!first && now - m_lastTold < kProgressInterval) return;
  m_lastTold = now;
  Tell({DownloadProgress::Stage::Downloading, received, total});
}

void ProgressReporter::Tell(DownloadProgress const& progress) {
  // A repeat is dropped, and an empty listener is skipped.
  if (progress == m_last) return;
  m_last = progress;
  if (m_listener) m_listener(progress);
}

}  // namespace update
