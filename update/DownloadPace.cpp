#include "update/DownloadPace.h"

#include <string>

namespace update {
namespace {

// Notes closer together than this share a sample, so a fast body keeps a short list.
constexpr std::chrono::milliseconds kSampleStep{100};

}  // namespace

std::chrono::milliseconds DownloadDeadline(std::int64_t announcedLength) {
  std::int64_t const length = announcedLength > 0 ? announcedLength : 0;
  // Whole seconds and the rest apart, so that no length overflows; rounded up to the millisecond.
  std::int64_t const seconds = length / kLeastDownloadRate;
  std::int64_t const restMs = (length % kLeastDownloadRate * 1000 + kLeastDownloadRate - 1) / kLeastDownloadRate;
  return kDeadlineMargin + std::chrono::seconds(seconds) + std::chrono::milliseconds(restMs);
}

DownloadPace::DownloadPace(TimePoint opened) : m_opened(opened), m_deadline(DownloadDeadline(0)) {}

void DownloadPace::StartBody(TimePoint now, std::int64_t length) {
  m_deadline = DownloadDeadline(length);
  m_length = length > 0 ? static_cast<std::uint64_t>(length) : 0;
  m_samples.assign(1, {now, 0});
}

bool DownloadPace::IsPastDeadline(TimePoint now, platform::Error* error) const {
  if (now - m_opened < m_deadline) return false;
  auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(m_deadline).count();
  return !platform::Fail(error, 0,
                         "Timeout was reached: the download took longer than " + std::to_string(seconds) +
                             " seconds (60 s and 1 s for every 16 KiB announced)");
}

bool DownloadPace::Note(TimePoint now, std::uint64_t received, platform::Error* error) {
  if (!m_samples.empty() && received >= m_length) return true;
  if (IsPastDeadline(now, error)) return false;
  if (m_samples.empty()) return true;  // no body yet: only the deadline holds
  if (now - m_samples.back().at >= kSampleStep) m_samples.push_back({now, received});
  while (m_samples.size() >= 2 && now - m_samples[1].at >= kRateWindow) m_samples.pop_front();
  Sample const& start = m_samples.front();
  if (now - start.at < kRateWindow) return true;  // less than one window of body so far
  std::uint64_t const inWindow = received - start.bytes;
  if (inWindow >= static_cast<std::uint64_t>(kLeastDownloadRate * kRateWindow.count())) return true;
  return platform::Fail(error, 0,
                        "The download is too slow: " + std::to_string(inWindow) + " bytes in the last " +
                            std::to_string(kRateWindow.count()) + " seconds, less than 16 KiB a second");
}

}  // namespace update
