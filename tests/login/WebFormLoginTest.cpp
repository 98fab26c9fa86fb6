// The login page's bridge without a host window (there is no display here): it still keeps the game page
// out of the popup, and records nothing.
#include <gtest/gtest.h>

#include "login/WebFormLogin.h"

namespace {

using namespace platform;

TEST(WebFormLogin, WithoutAHostWindowCancelsGameAddressesOnlyAndRecordsNothing) {
  struct Case {
    std::wstring_view url;
    VARIANT_BOOL cancel;
  };
  static constexpr Case kCases[] = {
      {L"http://127.0.0.1/game/play_gamecode?code=dorn&sid=2&svname=%E6%98%9F/", 1},
      {L"http://127.0.0.1/x?next=play_gamecode", 1},
      {L"http://127.0.0.1/game/PLAY_GAMECODE?sid=2", 0},
      {L"http://127.0.0.1/game/play-gamecode?sid=2", 0},
      {L"http://127.0.0.1/login/mac/00-1A-2B-3C-4D-5E/", 0},
      {L"about:blank", 0},
  };
  login::WebFormLogin bridge;
  login::g_strLastNavigateUrl = L"earlier";
  for (auto const& c : kCases) {
    SCOPED_TRACE(std::wstring(c.url));
    VARIANT address;
    address.vt = VT_BSTR;
    address.bstrVal = c.url;
    VARIANT_BOOL cancel = 0;
    VARIANT arguments[7];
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
