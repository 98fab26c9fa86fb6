// Which navigations of the login page start the game: only the platform's own documents steer the login,
// whatever a frame of another site on its page does.
#include <gtest/gtest.h>

#include "login/GameNavigation.h"

namespace {

using login::GameAsk;

constexpr wchar_t kLogin[] = L"http://login.platform.com.cn:8080/login/";
constexpr wchar_t kPage[] = L"http://login.platform.com.cn:8080/login/mac//";

TEST(GameNavigation, OnlyThePlatformsDocumentsStartTheGameOnItsSites) {
  struct Case {
    wchar_t const* url;
    wchar_t const* referrer;
    wchar_t const* gameHosts;
    GameAsk ask;
  };
  static Case const kCases[] = {
      // The platform's page and its frames, to its own site or a host the branding names.
      {L"http://login.platform.com.cn:8080/game/play_gamecode?sid=2&svname=S/", kPage, L"", GameAsk::Game},
      {L"https://game3.platform.com.cn/play_gamecode?svname=S/", L"https://platform.com.cn/", L"", GameAsk::Game},
      {L"http://games.partner.example/x/play_gamecode?sid=1", kPage, L"cdn.example, GAMES.partner.example",
       GameAsk::Game},
      // Not the game at all.
      {L"http://login.platform.com.cn:8080/login/mac//", kPage, L"", GameAsk::None},
      {L"http://login.platform.com.cn:8080/game/PLAY_GAMECODE?sid=2", kPage, L"", GameAsk::None},
      // An advertisement's frame: to its own host, or to the platform's game address, or a document that
      // does not name itself.
      {L"http://ads.example/evil/play_gamecode?svname=%E5%AE%98%E6%96%B9%E5%85%AC%E5%91%8A/",
       L"http://ads.example/banner.html", L"", GameAsk::Refused},
      {L"http://login.platform.com.cn:8080/game/play_gamecode?sid=2", L"http://ads.example/", L"", GameAsk::Refused},
      {L"http://login.platform.com.cn:8080/game/play_gamecode?sid=2", L"", L"", GameAsk::Refused},
      // Leading elsewhere, whoever starts it: another site, a look-alike, a host the branding names partly,
      // another scheme.
      {L"http://platform.com.cn.evil.example/play_gamecode", kPage, L"", GameAsk::Refused},
      {L"http://evil.example/?u=http://platform.com.cn/play_gamecode", kPage, L"", GameAsk::Refused},
      {L"http://partner.example/play_gamecode", kPage, L"games.partner.example", GameAsk::Refused},
      {L"ftp://login.platform.com.cn/play_gamecode", kPage, L"", GameAsk::Refused},
      {L"javascript:location='http://login.platform.com.cn/play_gamecode'", kPage, L"", GameAsk::Refused},
  };
  for (Case const& c : kCases) {
    SCOPED_TRACE(std::wstring(c.url) + L" from " + c.referrer);
    login::GameVerdict const verdict = login::WeighGameNavigation({c.url, c.referrer, false}, kLogin, c.gameHosts);
    EXPECT_EQ(verdict.ask, c.ask);
    EXPECT_EQ(verdict.reason.empty(), c.ask != GameAsk::Refused);
  }
  // The login address that the program loads, sent on by its server: no referrer, still the platform's.
  browserhost::Navigation redirect{L"http://login.platform.com.cn:8080/game/play_gamecode?sid=1", L"", false};
  EXPECT_EQ(login::WeighGameNavigation(redirect, kLogin, L"").ask, GameAsk::Refused);
  redirect.hostRedirect = true;
  EXPECT_EQ(login::WeighGameNavigation(redirect, kLogin, L"").ask, GameAsk::Game);
  redirect.url = L"http://ads.example/play_gamecode?sid=1";
  EXPECT_EQ(login::WeighGameNavigation(redirect, kLogin, L"").ask, GameAsk::Refused);
}

TEST(GameNavigation, AnIpAddressIsASiteOfItsOwn) {
  std::wstring const login = L"http://127.0.0.1:47810/login/";
  EXPECT_EQ(login::WeighGameNavigation({L"http://127.0.0.1:9/play_gamecode", L"http://127.0.0.1:47810/x", false},
                                       login, L"")
                .ask,
            GameAsk::Game);
  EXPECT_EQ(login::WeighGameNavigation({L"http://127.0.0.2/play_gamecode", L"http://127.0.0.1:47810/x", false},
                                       login, L"")
                .ask,
            GameAsk::Refused);
  EXPECT_EQ(login::WeighGameNavigation({L"http://127.0.0.1/play_gamecode", L"http://localhost:47810/", false},
                                       login, L"")
                .ask,
            GameAsk::Refused);
}

}  // namespace
