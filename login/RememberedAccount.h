#pragma once
// The account values a player may have asked the platform's tools to remember, read from the settings.
// The password is not read: it is only ever kept protected by the system it was stored on, and the
// program has no use for it.
#include <string>

namespace login {

struct RememberedAccount {
  std::wstring account;     // [Info] code, Base64-decoded
  std::wstring remember;    // [Info] rem: "0" or "1"
  std::wstring autoLogin;   // [Setting] autologin: "0" or "1"
};

// Base64 (RFC 4648): characters outside the alphabet, "=" included, are skipped; decoding stops before a
// group that would go beyond 1023 bytes.
std::string DecodeBase64(std::wstring const& text);
RememberedAccount ReadRememberedAccount();

extern RememberedAccount g_rememberedAccount;

}  // namespace login
