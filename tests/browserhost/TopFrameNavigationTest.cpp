// Who may move a window's top document: the program, the player, the trusted site and the page on show,
// never a frame of another site.
#include <gtest/gtest.h>

#include "browserhost/TopFrameNavigation.h"

namespace {

// Passed as the trusted address in every case and, in most cases, also as the page on show.
constexpr wchar_t kLogin[] = L"http://login.platform.com.cn:8080/login/mac//";
constexpr wchar_t kPartner[] = L"https://id.partner.example/authorize?client=platform";

TEST(TopFrameNavigation, OnlyTheProgramThePlayerAndTheSitesOnShowMoveTheWindow) {
  struct Case {
    char const* what;
    browserhost::Navigation navigation;
    wchar_t const* shown;
    bool taken;
  };
  // Builds a navigation started by a document, known only by its referrer, with the player's click
  // as an option; none of the program's or link flags are set.
  auto started = [](wchar_t const* url, wchar_t const* referrer, bool click = false) {
    browserhost::Navigation navigation;
    navigation.url = url;
    navigation.referrer = referrer;
    navigation.userGesture = click;
    return navigation;
  };
  // Sets exactly one flag, through a pointer to member, on a navigation to an unrelated site, so
  // that the flag alone must account for the verdict.
  auto flagged = [](bool browserhost::Navigation::*flag) {
    browserhost::Navigation navigation;
    navigation.url = L"https://elsewhere.example/";
    navigation.*flag = true;
    return navigation;
  };
  Case const cases[] = {
      {"the program's own load", flagged(&browserhost::Navigation::hostLoad), L"", true},
      {"its redirect", flagged(&browserhost::Navigation::hostRedirect), kLogin, true},
      {"back, forward or reload", flagged(&browserhost::Navigation::history), kLogin, true},
      {"the player's link", flagged(&browserhost::Navigation::topFrameLink), kLogin, true},
      {"the platform's form", started(L"http://login.platform.com.cn:8080/login/mac//", kLogin, true), kLogin,
       true},
      {"the platform's page sends the player to a partner", started(kPartner, L"http://www.platform.com.cn/"),
       kLogin, true},
      {"the partner's page on show submits its own form",
       started(L"https://id.partner.example/done", L"https://id.partner.example/"), kPartner, true},
      {"an advertisement after a click", started(L"https://ads.example/win", L"https://ads.example/", true),
       kLogin, false},
      {"a frame that names no referrer", started(L"https://ads.example/win", L"", true), kLogin, false},
      {"an advertisement on the partner's page", started(L"https://ads.example/", L"https://ads.example/"),
       kPartner, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto const verdict = browserhost::WeighTopFrameNavigation(c.navigation, kLogin, c.shown);
    EXPECT_EQ(verdict.take, c.taken);
    // A taken navigation carries no reason and a refused one always carries one.
    EXPECT_EQ(verdict.reason.empty(), c.taken);
  }
  // The reason names the referrer's host and the trusted site.
  EXPECT_EQ(browserhost::WeighTopFrameNavigation(
                started(L"https://ads.example/win", L"https://ads.example/x"), kLogin, kLogin)
                .reason,
            L"started by a document of ads.example, neither of platform.com.cn nor of the page on show");
}

}  // namespace
