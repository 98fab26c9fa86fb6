// The login page's bridge without a host window (there is no display here): it still keeps the platform's
// game page out of the popup, leaves another site's alone, and records nothing.
#include <gtest/gtest.h>

#include "login/WebFormLogin.h"

namespace {

using namespace platform;

TEST(WebFormLogin, WithoutAHostWindowCancelsGameAddressesOnlyAndRecordsNothing) {
  struct Case {
    std::wstring_view url;
    std::wstring_view headers;
    VARIANT_BOOL cancel;
  };
  // A Referer header naming the login page on the same host, as the platform's own page sends it.
  static constexpr wchar_t kPlatform[] = L"Referer: http://127.0.0.1:47810/login/mac//\r\n";
  // Cancelled: the platform's play_gamecode address from its page, even when the name appears only
  // in the query, and a mailto link from that page. Not cancelled: another referrer, another host,
  // other spellings, the login page itself and about:blank.
  static constexpr Case kCases[] = {
      {L"http://127.0.0.1/game/play_gamecode?code=dorn&sid=2&svname=%E6%98%9F/", kPlatform, 1},
      {L"http://127.0.0.1/x?next=play_gamecode", kPlatform, 1},
      {L"http://127.0.0.1/game/play_gamecode?sid=2", L"Referer: http://localhost:8/ad.html\r\n", 0},
      {L"http://localhost/evil/play_gamecode?sid=2", kPlatform, 0},
      {L"http://127.0.0.1/game/PLAY_GAMECODE?sid=2", kPlatform, 0},
      {L"http://127.0.0.1/game/play-gamecode?sid=2", kPlatform, 0},
      {L"http://127.0.0.1/login/mac/00-1A-2B-3C-4D-5E/", L"", 0},
      {L"about:blank", L"", 0},
      {L"mailto:help@127.0.0.1", kPlatform, 1},
  };
  login::WebFormLogin bridge;
  // A marker value, checked after the loop to show that no navigation overwrote it.
  login::g_strLastNavigateUrl = L"earlier";
  for (auto const& c : kCases) {
    SCOPED_TRACE(std::wstring(c.url));
    VARIANT address;
    address.vt = VT_BSTR;
    address.bstrVal = c.url;
    VARIANT headers;
    headers.vt = VT_BSTR;
    headers.bstrVal = c.headers;
    // Reset for each case, so a cancel set in the previous case does not carry over.
    VARIANT_BOOL cancel = 0;
    // DISPPARAMS holds arguments in reverse order, so for BeforeNavigate2's seven parameters slot
    // 0 is Cancel, slot 1 Headers and slot 5 the URL.
    VARIANT arguments[7];
    arguments[1].vt = VT_VARIANT | VT_BYREF;
    arguments[1].pvarVal = &headers;
    arguments[0].vt = VT_BOOL | VT_BYREF;
    arguments[0].pboolVal = &cancel;
    arguments[5].vt = VT_VARIANT | VT_BYREF;
    arguments[5].pvarVal = &address;
    DISPPARAMS params{arguments, 7};
    EXPECT_EQ(bridge.Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                            nullptr),
              S_OK);
    EXPECT_EQ(cancel, c.cancel);
  }
  EXPECT_EQ(login::g_strLastNavigateUrl, L"earlier");
}

}  // namespace
