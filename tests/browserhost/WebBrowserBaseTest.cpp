// The browser host as the control sees it: its interface tables, the answers the control acts on, and the
// two events it turns into its own operations. There is no display here, so the host has no control.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "browserhost/WebBrowserBase.h"

namespace {

using namespace platform;

// Records what reaches each overridden event operation and writes answer into every cancel it is
// given; ObjectRect and Count expose the base's stored rectangle and its one reference count.
class RecordingHost : public browserhost::CWebBrowserBase {
 public:
  void OnDocumentComplete(std::wstring const& url) override { completed.push_back(url); }
  // Every BeforeNavigate2 adds one entry to each of the three lists, so their indexes line up.
  void OnBeforeNavigate2(browserhost::Navigation const& navigation, VARIANT_BOOL* cancel) override {
    navigations.push_back(navigation.url);
    referrers.push_back(navigation.referrer);
    gestures.push_back(navigation.userGesture);
    *cancel = answer;
  }
  // Top-document navigations arrive here instead, kept whole so every flag can be checked.
  void OnTopFrameNavigation(browserhost::Navigation const& navigation, VARIANT_BOOL* cancel) override {
    topFrame.push_back(navigation);
    *cancel = answer;
  }
  void OnPageProcessEnded(browserhost::PageEnd why) override { ends.push_back(why); }
  Rect ObjectRect() const { return m_rcObject; }
  std::int32_t Count() const { return std::int32_t(References()); }

  std::vector<std::wstring> completed;
  std::vector<std::wstring> navigations;
  std::vector<std::wstring> referrers;
  std::vector<bool> gestures;
  std::vector<browserhost::Navigation> topFrame;
  std::vector<browserhost::PageEnd> ends;
  // 0 leaves navigations going on; tests set 1 or -1 to see the exact value pass back to the
  // control.
  VARIANT_BOOL answer = 0;
};

// Five interface pointers into the host times eight identities gives 40 successful queries. Each
// one adds to the same count, and every pointer answers each identity with the same table.
TEST(BrowserHostInterfaces, EveryTableGivesTheSameAnswersFromOneCount) {
  RecordingHost host;
  // IUnknown shares the IDispatch table, so this pointer is the host's identity.
  void* const primary = static_cast<IDispatch*>(&host);
  void* const clientSite = static_cast<IOleClientSite*>(&host);
  // IOleWindow is answered with the in-place site table and IOleInPlaceUIWindow with the frame
  // table, the tables that derive from them.
  void* const inPlaceSite = static_cast<IOleInPlaceSite*>(&host);
  void* const frame = static_cast<IOleInPlaceFrame*>(&host);
  void* const handler = static_cast<IDocHostUIHandler*>(&host);
  struct Case {
    char const* name;
    IID const& iid;
    void* expected;
  };
  Case const cases[] = {{"IUnknown", IID_IUnknown, primary},
                        {"IDispatch", IID_IDispatch, primary},
                        {"IOleClientSite", IID_IOleClientSite, clientSite},
                        {"IOleWindow", IID_IOleWindow, inPlaceSite},
                        {"IOleInPlaceSite", IID_IOleInPlaceSite, inPlaceSite},
                        {"IOleInPlaceUIWindow", IID_IOleInPlaceUIWindow, frame},
                        {"IOleInPlaceFrame", IID_IOleInPlaceFrame, frame},
                        {"IDocHostUIHandler", IID_IDocHostUIHandler, handler}};
  IUnknown* const tables[] = {static_cast<IDispatch*>(&host), static_cast<IOleClientSite*>(&host),
                              static_cast<IOleInPlaceSite*>(&host), static_cast<IOleInPlaceFrame*>(&host),
                              static_cast<IDocHostUIHandler*>(&host)};
  std::int32_t expectedCount = 0;
  for (IUnknown* table : tables) {
    for (Case const& c : cases) {
      SCOPED_TRACE(c.name);
      void* answer = nullptr;
      EXPECT_EQ(table->QueryInterface(c.iid, &answer), S_OK);
      EXPECT_EQ(answer, c.expected);
      EXPECT_EQ(host.Count(), ++expectedCount);
    }
    for (IID const& other : {IID_IWebBrowser2, IID_IOleObject, IID_IConnectionPointContainer}) {
      // Preset to a non-null value so the test sees a refused query clear it.
      void* answer = &host;
      EXPECT_EQ(table->QueryInterface(other, &answer), E_NOINTERFACE);
      EXPECT_EQ(answer, nullptr);
    }
  }
  // Any table releases from the one count; at zero nothing is freed (the host lives on this stack).
  for (std::int32_t left = expectedCount; left > 0; --left)
    EXPECT_EQ(tables[left % 5]->Release(), ULONG(left - 1));
  // The release loop walks the tables by left % 5: left 40 goes through tables[0] and returns 39,
  // and so on until the count reaches zero. One AddRef after that gives 1 again.
  EXPECT_EQ(static_cast<IOleClientSite*>(&host)->AddRef(), 1u);
}

TEST(BrowserHostInterfaces, AnswersTheControlActsOn) {
  RecordingHost host;
  EXPECT_EQ(host.CanInPlaceActivate(), S_FALSE) << "before Activate";

  DOCHOSTUIINFO info;
  // The flags start at 0x14. GetHostInfo adds the bit 0x00200000 and keeps the bits already set,
  // and dwDoubleClick stays 3.
  info.dwFlags = 0x00000014;
  info.dwDoubleClick = 3;
  EXPECT_EQ(host.GetHostInfo(&info), S_OK);
  EXPECT_EQ(info.dwFlags, 0x00200014u);
  EXPECT_EQ(info.dwDoubleClick, 3u);

  // Preset non-null so the test sees GetExternal write null.
  IDispatch* external = &host;
  EXPECT_EQ(host.GetExternal(&external), S_OK);
  EXPECT_EQ(external, nullptr) << "the page never gets an object of the host";

  // The frame handed out is counted, as its receiver releases it.
  IOleInPlaceFrame* frame = nullptr;
  // document is preset so the test sees it cleared. Only the frame is handed out, and it alone
  // raises the count to 1.
  IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(&host);
  Rect position, clip;
  OLEINPLACEFRAMEINFO frameInfo;
  EXPECT_EQ(host.GetWindowContext(&frame, &document, &position, &clip, &frameInfo), S_OK);
  EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(&host));
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(host.Count(), 1);
  EXPECT_EQ(frameInfo.cb, 20u);
  EXPECT_FALSE(frameInfo.fMDIApp);
}

// The arguments of the two events as the control passes them: in reverse order of their declaration,
// the address as a reference to a variant that holds the string.
struct EventArguments {
  VARIANT address;
  VARIANT_BOOL cancel = 0;
  std::vector<VARIANT> arguments;
  DISPPARAMS params;

  // Every argument points into this object (address, cancel, the vector's storage), so it must
  // stay where it was built and never be copied or moved.
  EventArguments(std::size_t count, std::size_t addressAt, std::wstring const& url) : arguments(count) {
    address.vt = VT_BSTR;
    address.bstrVal = url;
    arguments[addressAt].vt = VT_VARIANT | VT_BYREF;
    arguments[addressAt].pvarVal = &address;
    // Seven arguments form a BeforeNavigate2 or top-frame call, whose cancel flag is declared last
    // and so sits at index 0; the two-argument form carries only the address.
    if (count == 7) {
      arguments[0].vt = VT_BOOL | VT_BYREF;
      arguments[0].pboolVal = &cancel;
    }
    params = {arguments.data(), UINT(count)};
  }
};

// Invokes as a method call with no result, exception or argument-error outputs.
HRESULT Fire(RecordingHost& host, DISPID id, EventArguments& event) {
  return host.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &event.params, nullptr, nullptr, nullptr);
}

TEST(BrowserHostEvents, TheTwoEventsReachTheHostsOperations) {
  RecordingHost host;
  host.answer = 1;
  // The address is at index 5. Headers and flags are left empty, hence an empty referrer and no
  // gesture.
  EventArguments navigation(7, 5, L"http://127.0.0.1/game/play_gamecode?sid=1");
  EXPECT_EQ(Fire(host, DISPID_BEFORENAVIGATE2, navigation), S_OK);
  EXPECT_EQ(host.navigations, std::vector<std::wstring>{L"http://127.0.0.1/game/play_gamecode?sid=1"});
  EXPECT_EQ(navigation.cancel, 1) << "the host's answer reaches the control";
  EXPECT_EQ(host.referrers, std::vector<std::wstring>{L""});
  EXPECT_EQ(host.gestures, std::vector<bool>{false});

  // The headers name the document that started it; the flags say whether the player did.
  for (auto const& [headers, referrer] :
       {std::pair<std::wstring, std::wstring>{L"Referer: http://a.example/x?y\r\n", L"http://a.example/x?y"},
        {L"Accept: */*\r\nReferer: http://b.example/\r\n", L"http://b.example/"},
        {L"Referer: http://c.example/", L"http://c.example/"},
        {L"X-Referer: http://d.example/\r\n", L""}}) {
    // The Referer value runs to its CRLF or to the end of the text and may follow other headers; a
    // header whose name only ends in Referer is not taken.
    EventArguments started(7, 5, L"mailto:a@b.example");
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = headers;
    // Headers sit at index 1 and the flags at index 4.
    started.arguments[1].vt = VT_VARIANT | VT_BYREF;
    started.arguments[1].pvarVal = &text;
    started.arguments[4].vt = VT_I4;
    started.arguments[4].lVal = kNavigateUserGesture;
    EXPECT_EQ(Fire(host, DISPID_BEFORENAVIGATE2, started), S_OK);
    EXPECT_EQ(host.referrers.back(), referrer);
    EXPECT_TRUE(host.gestures.back());
  }
  // Drops the four entries the loop added, so the counts below check only the events that follow.
  host.navigations.resize(1);

  EventArguments complete(2, 0, L"http://127.0.0.1/login/mac//");
  EXPECT_EQ(Fire(host, DISPID_DOCUMENTCOMPLETE, complete), S_OK);
  EXPECT_EQ(host.completed, std::vector<std::wstring>{L"http://127.0.0.1/login/mac//"});

  // Any other event number returns E_NOTIMPL and reaches no operation, as the unchanged counts
  // below show.
  for (DISPID other : {0, 251, 252, 271, DISPID_HTMLELEMENTEVENTS2_ONCLICK}) {
    SCOPED_TRACE(other);
    EventArguments any(7, 5, L"http://127.0.0.1/");
    EXPECT_EQ(Fire(host, other, any), E_NOTIMPL);
  }
  EXPECT_EQ(host.navigations.size(), 1u);
  EXPECT_EQ(host.completed.size(), 1u);
}

// The top document's navigation reaches its own operation, with every flag the control set.
TEST(BrowserHostEvents, TheTopDocumentsNavigationReachesItsOwnOperationWithItsFlags) {
  RecordingHost host;
  // -1 rather than 1, so the cancel passed back must be the host's exact value.
  host.answer = -1;
  struct Case {
    std::int32_t flags;
    bool browserhost::Navigation::*set;
  };
  Case const cases[] = {{kNavigateUserGesture, &browserhost::Navigation::userGesture},
                        {kNavigateTopFrameLink, &browserhost::Navigation::topFrameLink},
                        {kNavigateHostRedirect, &browserhost::Navigation::hostRedirect},
                        {kNavigateHostLoad, &browserhost::Navigation::hostLoad},
                        {kNavigateHistory, &browserhost::Navigation::history}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.flags);
    EventArguments navigation(7, 5, L"http://127.0.0.1/login/");
    navigation.arguments[4].vt = VT_I4;
    navigation.arguments[4].lVal = c.flags;
    EXPECT_EQ(Fire(host, DISPID_TOPFRAMENAVIGATION, navigation), S_OK);
    EXPECT_EQ(navigation.cancel, -1) << "the host's answer reaches the control";
    browserhost::Navigation const& heard = host.topFrame.back();
    EXPECT_EQ(heard.url, L"http://127.0.0.1/login/");
    // Each flag sets its own member and no other.
    for (Case const& other : cases) EXPECT_EQ(heard.*other.set, other.flags == c.flags);
  }
  EXPECT_EQ(host.topFrame.size(), std::size(cases));
  // Top-document navigations never reach OnBeforeNavigate2.
  EXPECT_TRUE(host.navigations.empty());
}

TEST(BrowserHostEvents, MalformedArgumentsCallNothing) {
  RecordingHost host;
  // Five arguments are too few for BeforeNavigate2, even with an address in place.
  EventArguments tooFew(5, 4, L"http://127.0.0.1/");
  EXPECT_EQ(Fire(host, DISPID_BEFORENAVIGATE2, tooFew), E_INVALIDARG);
  EventArguments noCancel(7, 5, L"http://127.0.0.1/");
  // An empty variant where the by-reference cancel flag belongs is refused as well.
  noCancel.arguments[0] = VARIANT{};
  EXPECT_EQ(Fire(host, DISPID_BEFORENAVIGATE2, noCancel), E_INVALIDARG);
  // A call with no parameters at all is refused too.
  EXPECT_EQ(
      host.Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
      E_INVALIDARG);
  EXPECT_TRUE(host.navigations.empty());
  EXPECT_TRUE(host.completed.empty());
}

// The page's process ended: the reason reaches the host as the control says it; an unknown reason is a
// crash, and an argument of another kind calls nothing.
TEST(BrowserHostEvents, APageProcessThatEndedReachesTheHostWithItsReason) {
  using browserhost::PageEnd;
  RecordingHost host;
  // 7 is no reason the host knows, so it arrives as Crashed.
  for (std::int32_t reason : {kPageEndCrashed, kPageEndMemoryLimit, 7}) {
    VARIANT why;
    why.vt = VT_I4;
    why.lVal = reason;
    DISPPARAMS params{&why, 1};
    EXPECT_EQ(host.Invoke(DISPID_PAGEPROCESSENDED, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
  }
  EXPECT_EQ(host.ends, (std::vector<PageEnd>{PageEnd::Crashed, PageEnd::MemoryLimit, PageEnd::Crashed}));
  VARIANT text;
  text.vt = VT_BSTR;
  // An argument that is not VT_I4 is refused, and so is a call without parameters; neither adds to
  // ends.
  DISPPARAMS wrong{&text, 1};
  EXPECT_EQ(host.Invoke(DISPID_PAGEPROCESSENDED, IID_NULL, 0, DISPATCH_METHOD, &wrong, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(host.Invoke(DISPID_PAGEPROCESSENDED, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(host.ends.size(), 3u);
}

TEST(BrowserHostWithoutControl, EveryOperationFailsQuietlyAndTheRectangleIsKept) {
  RecordingHost host;
  // Without a display no control is created, so the operations below have nothing to act on.
  ASSERT_FALSE(host.HasControl());
  EXPECT_FALSE(host.Activate());
  EXPECT_FALSE(host.IsInPlaceActive());
  EXPECT_FALSE(host.NavigateTo(L"http://127.0.0.1/"));
  EXPECT_EQ(host.GetWebBrowser2(), nullptr);
  EXPECT_EQ(host.FindDocumentWindow(), HWND(0));
  // SetBrowserRect still succeeds and stores the rectangle where ObjectRect reads it.
  EXPECT_TRUE(host.SetBrowserRect({0, 84, 705, 470}));
  EXPECT_EQ(host.ObjectRect(), (Rect{0, 84, 705, 470}));
}

}  // namespace
