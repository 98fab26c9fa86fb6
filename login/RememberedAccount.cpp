/*
 * Reads the remembered account settings into a struct. The stored account is decoded from Base64
 * and then UTF-8, and the two flags are normalised; the login popup keeps the result in a global.
 */
#include "login/RememberedAccount.h"

#include "config/Settings.h"
#include "platform/Text.h"

namespace login {

RememberedAccount g_rememberedAccount;

namespace {

// Maps a Base64 character to its 6-bit value, or to -1 for anything else, which the decoder skips.
int Sextet(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c - L'A';
  if (c >= L'a' && c <= L'z') return c - L'a' + 26;
  if (c >= L'0' && c <= L'9') return c - L'0' + 52;
  if (c == L'+') return 62;
  if (c == L'/') return 63;
  return -1;
}

// Any value other than "0", the empty string included, reads as "1".
std::wstring OnOff(std::wstring const& value) { return value == L"0" ? L"0" : L"1"; }

}  // namespace

std::string DecodeBase64(std::wstring const& text) {
  constexpr std::size_t kLimit = 1023;
  std::string out;
  unsigned bits = 0;
  int count = 0;
  int group[4];
  for (wchar_t c : text) {
    int const value = Sextet(c);
    if (value < 0) continue;
    group[count++] = value;
    if (count < 4) continue;
    // A full group is dropped whole rather than cut: with 1021 bytes decoded, the next group
    // (1024) is not added.
    if (out.size() + 3 > kLimit) return out;
    bits = unsigned(group[0]) << 18 | unsigned(group[1]) << 12 | unsigned(group[2]) << 6 | unsigned(group[3]);
    out += char(bits >> 16);
    out += char((bits >> 8) & 0xFF);
    out += char(bits & 0xFF);
    count = 0;
  }
  // A last, shorter group carries one or two bytes.
  if (count >= 2 && out.size() + std::size_t(count - 1) <= kLimit) {
    bits = unsigned(group[0]) << 18 | unsigned(group[1]) << 12 | (count > 2 ? unsigned(group[2]) << 6 : 0u);
    out += char(bits >> 16);
    if (count == 3) out += char((bits >> 8) & 0xFF);
  }
  return out;
}

RememberedAccount ReadRememberedAccount() {
  RememberedAccount account;
  std::wstring const code = config::ReadSetting(L"Info", L"code", L"");
  if (!code.empty()) account.account = platform::FromUtf8(DecodeBase64(code));
  account.remember = OnOff(config::ReadSetting(L"Info", L"rem", L"1"));
  account.autoLogin = OnOff(config::ReadSetting(L"Setting", L"autologin", L"0"));
  return account;
}

}  // namespace login
