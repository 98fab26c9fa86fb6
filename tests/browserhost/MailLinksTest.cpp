// Which links go to the mail program: a mailto: address whose every parameter the question shows or the
// mail program only fills in, followed on a click on the trusted site's own page; and what the question
// shows.
#include <gtest/gtest.h>

#include "browserhost/MailLinks.h"

namespace {

constexpr wchar_t kLogin[] = L"http://login.platform.com.cn:8080/login/";
constexpr wchar_t kPage[] = L"http://login.platform.com.cn:8080/login/mac//";

TEST(MailLinks, OnlyAnAddressWhoseParametersAreShownFollowedOnTheTrustedPageIsOffered) {
  struct Case {
    wchar_t const* url;
    wchar_t const* referrer;
    bool click;
    bool topFrameLink;
    bool offered;
  };
  static Case const kCases[] = {
      {L"mailto:help@platform.com.cn", kPage, true, true, true},
      {L"MAILTO:help@platform.com.cn?subject=%E5%B8%AE&body=hi", kPage, true, true, true},
      {L"mailto:?to=a@b.example&cc=c@d.example&BCC=e@f.example&subject=x", kPage, true, true, true},
      {L"mailto:help@platform.com.cn", kPage, false, false, false},  // a script of the page, on its own
      {L"mailto:help@platform.com.cn", kPage, true, false, false},   // a click into a frame
      {L"mailto:help@platform.com.cn", L"http://ads.example/", true, true, false},
      {L"mailto:help@platform.com.cn", L"", true, true, false},
      {L"mailto:a@b.example?attach=/home/player/.ssh/id_rsa", kPage, true, true, false},
      {L"mailto:a@b.example?subject=x&Attachment=file:///etc/passwd", kPage, true, true, false},
      {L"mailto:a@b.example?%61ttach=/etc/passwd", kPage, true, true, false},
      // Headers that the question would not show, which mail programs take all the same.
      {L"mailto:a@b.example?from=boss@platform.com.cn", kPage, true, true, false},
      {L"mailto:a@b.example?in-reply-to=%3Cx%40y%3E", kPage, true, true, false},
      {L"mailto:a@b.example?subject=x&X-Mailer=y", kPage, true, true, false},
      {L"vxtest-scheme://run?x=1", kPage, true, true, false},
      {L"file:///etc/passwd", kPage, true, true, false},
  };
  for (Case const& c : kCases) {
    SCOPED_TRACE(std::wstring(c.url) + L" from " + c.referrer);
    std::wstring reason;
    EXPECT_EQ(browserhost::IsMailLinkToOffer({c.url, c.referrer, c.click, c.topFrameLink}, kLogin, &reason),
              c.offered);
    EXPECT_EQ(reason.empty(), c.offered);
  }
}

// The question names everyone the mail would go to, copies and hidden copies included, and the subject.
TEST(MailLinks, TheQuestionShowsEveryRecipientAndTheSubject) {
  struct Case {
    wchar_t const* url;
    std::vector<std::wstring> recipients;
    std::wstring subject;
  };
  Case const cases[] = {
      {L"mailto:help@platform.com.cn", {L"help@platform.com.cn"}, L""},
      {L"mailto:a@x.example,%20b@x.example?cc=c@x.example&bcc=d@x.example,e@x.example&to=f@x.example",
       {L"a@x.example", L"b@x.example", L"f@x.example", L"c@x.example", L"d@x.example", L"e@x.example"},
       L""},
      {L"mailto:?bcc=hidden@x.example&subject=%E5%B8%AE%E5%8A%A9&body=long", {L"hidden@x.example"}, L"帮助"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.url);
    auto const link = browserhost::ParseMailLink(c.url);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->recipients, c.recipients);
    EXPECT_EQ(link->subject, c.subject);
  }
}

}  // namespace
