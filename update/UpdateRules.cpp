#include "update/UpdateRules.h"

#include <limits>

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
  return total <= limit;
}

bool IsDownloadComplete(std::int64_t have, std::int64_t got, std::int64_t total) {
  std::int64_t sum = 0;
  return !__builtin_add_overflow(have, got, &sum) && sum == total;
}

}  // namespace update
