// The version service's answer: its bytes read as UTF-8, and whether it offers a download.
#include <cerrno>
#include <climits>
#include <cwchar>
#include <string>

#include "FuzzCheck.h"
#include "platform/Text.h"
#include "update/UpdateRules.h"

namespace {

// The leading number as the C library reads it (in the "C" locale), held to 32 bits.
std::int32_t ReferenceLeadingDecimal(std::wstring const& text) {
  errno = 0;
  long long const value = std::wcstoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string_view const body(reinterpret_cast<char const*>(data), size);
  std::wstring const answer = platform::FromUtf8(body);
  bool const offers = update::OffersUpdate(answer);
  std::int32_t const number = platform::LeadingDecimal(answer);
  VX_FUZZ_CHECK(number == ReferenceLeadingDecimal(answer));
  // Short answers and answers that start with a negative number never offer a download; anything else does.
  VX_FUZZ_CHECK(offers == (answer.size() > 5 && number >= 0));
  // An answer without a replaced byte is the body unchanged: the offered address is exactly what was sent.
  if (answer.find(L'\uFFFD') == std::wstring::npos) VX_FUZZ_CHECK(platform::ToUtf8(answer) == body);
  return 0;
}
