// The login page's address with the adapter segment "mac/<MAC>/".
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzCheck.h"
#include "login/LoginUrl.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::array<std::uint8_t, 6> address{};
  for (auto& byte : address) byte = input.ConsumeIntegral<std::uint8_t>();
  std::wstring const mac = input.ConsumeBool() ? login::FormatMacText(address) : std::wstring();
  VX_FUZZ_CHECK(mac.empty() || mac.size() == 17);
  std::wstring const url = platform::FromUtf8(input.ConsumeRemainingBytesAsString());

  // The address comes back whole with the segment in one place: after a final "/", before the last "?",
  // or after a "/" added at the end.
  std::wstring const built = login::BuildLoginUrl(url, mac);
  std::wstring const segment = L"mac/" + mac + L"/";
  VX_FUZZ_CHECK(built.size() == url.size() + segment.size() ||
                built.size() == url.size() + segment.size() + 1);
  std::size_t const question = url.rfind(L'?');
  std::size_t at = 0;
  if (!url.empty() && url.back() == L'/') {
    at = url.size();
  } else if (question != std::wstring::npos) {
    at = question;
  } else {
    VX_FUZZ_CHECK(built == url + L"/" + segment);
    return 0;
  }
  VX_FUZZ_CHECK(built.compare(at, segment.size(), segment) == 0);
  VX_FUZZ_CHECK(built.substr(0, at) + built.substr(at + segment.size()) == url);
  return 0;
}
