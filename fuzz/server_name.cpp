// Percent escapes in the game address, and the server name read from it.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzCheck.h"
#include "mainwnd/ServerName.h"
#include "platform/Text.h"

namespace {

// True only for Unicode scalar values: at most 0x10FFFF and outside the surrogate block
// 0xD800–0xDFFF.
bool IsScalar(wchar_t c) {
  auto const u = static_cast<std::uint32_t>(c);
  return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

// Escapes every byte of the text's UTF-8 form, or only the ones outside printable ASCII and "%", in either
// letter case.
std::wstring Escape(std::wstring const& text, bool everyByte, bool lower) {
  // Each escaped byte becomes '%' and two digits chosen by its high and low nibble: 0xE4 gives
  // "%E4", or "%e4" when lower is set.
  char const* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::wstring out;
  for (unsigned char byte : platform::ToUtf8(text)) {
    // Space and '%' are escaped even when not every byte is, so a literal '%' is never read back
    // as the start of an escape.
    if (!everyByte && byte > 0x20 && byte < 0x7F && byte != '%') {
      out += static_cast<wchar_t>(byte);
    } else {
      out += L'%';
      out += static_cast<wchar_t>(digits[byte >> 4]);
      out += static_cast<wchar_t>(digits[byte & 15]);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  bool const everyByte = input.ConsumeBool();
  bool const lower = input.ConsumeBool();
  std::wstring const plain = platform::FromUtf8(input.ConsumeRandomLengthString());
  // Decoding must undo the escaping whatever the mix of literal and escaped bytes and whatever the
  // digit case.
  VX_FUZZ_CHECK(platform::DecodePercentEscapes(Escape(plain, everyByte, lower)) == plain);
  if (plain.find(L'%') == std::wstring::npos) VX_FUZZ_CHECK(platform::DecodePercentEscapes(plain) == plain);

  std::wstring const address = platform::FromUtf8(input.ConsumeRemainingBytesAsString());
  std::wstring const decoded = platform::DecodePercentEscapes(address);
  // Arbitrary input must decode only to scalar values that survive a UTF-8 round trip, and
  // decoding never lengthens the text.
  for (wchar_t c : decoded) VX_FUZZ_CHECK(IsScalar(c));
  VX_FUZZ_CHECK(platform::FromUtf8(platform::ToUtf8(decoded)) == decoded);
  VX_FUZZ_CHECK(decoded.size() <= address.size());
  std::wstring const name = mainwnd::ServerNameFromGameUrl(address);
  VX_FUZZ_CHECK(name.find(L'/') == std::wstring::npos);
  if (!name.empty()) VX_FUZZ_CHECK(decoded.find(L"svname") != std::wstring::npos);
  return 0;
}
