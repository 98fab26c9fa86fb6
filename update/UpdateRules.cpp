/*
 * Pure checks on text and numbers for the self-update: whether the version answer offers a
 * download, parsing and bounding the announced length, comparing dot-separated versions, and
 * whether a download is complete. Nothing here touches files or the network.
 */
#include "update/UpdateRules.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "platform/Text.h"

namespace update {

bool OffersUpdate(std::wstring_view answer) {
  return answer.size() > 5 && platform::LeadingDecimal(answer) >= 0;
}

std::int64_t AnnouncedLength(std::wstring_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    value = value > (kMax - static_cast<std::uint64_t>(text[i] - L'0')) / 10
                ? kMax
                : value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
  return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

bool IsAnnouncedLengthAllowed(std::int64_t total, std::int64_t limit) {
  // Only an upper bound; a negative total passes.
  return total <= limit;
}

namespace {

// The numbers of a version text; nullopt unless it is one or more dot-separated runs of digits.
std::optional<std::vector<std::uint64_t>> VersionNumbers(std::wstring_view text) {
  std::vector<std::uint64_t> numbers;
  std::size_t i = 0;
  for (;;) {
    std::size_t const start = i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
      // A number beyond the 64-bit range makes the whole text unreadable rather than wrapping.
      if (value > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
    }
    // An empty run rejects "", ".1", "1." and "1..2".
    if (i == start) return std::nullopt;
    numbers.push_back(value);
    if (i == text.size()) return numbers;
    if (text[i++] != L'.') return std::nullopt;
  }
}

}  // namespace

bool IsNewerVersion(std::wstring_view offered, std::wstring_view running) {
  auto offeredNumbers = VersionNumbers(offered);
  if (!offeredNumbers) return false;
  auto runningNumbers = VersionNumbers(running);
  if (!runningNumbers) return true;
  std::size_t const size = std::max(offeredNumbers->size(), runningNumbers->size());
  // Padding with zeros makes "1.2" equal "1.2.0", so that pair is not newer.
  offeredNumbers->resize(size, 0);
  runningNumbers->resize(size, 0);
  // Vectors compare number by number: "1.10" against "1.9" compares 10 with 9, so it is newer.
  return *offeredNumbers > *runningNumbers;
}

bool IsVersionText(std::wstring_view text) { return VersionNumbers(text).has_value(); }

bool IsDownloadComplete(std::int64_t have, std::int64_t got, std::int64_t total) {
  std::int64_t sum = 0;
  // A sum that overflows can never equal total, so it counts as incomplete.
  return !__builtin_add_overflow(have, got, &sum) && sum == total;
}

}  // namespace update
