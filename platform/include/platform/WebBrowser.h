#pragma once
// The web browser control: a web view (WebKitGTK) behind the COM-style contract of an in-place activated
// control. OleCreate makes one for a client site; the control asks its site CanInPlaceActivate,
// GetWindowContext and GetHostInfo when activated in a host window, raises BeforeNavigate2 (250),
// OnFullScreen (254), DocumentComplete (259), PageProcessEnded (4001) and TopFrameNavigation (4002) through
// the advised sink's Invoke, and offers IWebBrowser2.
#include <cairo.h>

#include <functional>
#include <string>

#include "platform/Ole.h"

namespace platform {

inline constexpr CLSID CLSID_WebBrowser{0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
inline constexpr IID IID_IWebBrowser2{0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
inline constexpr IID DIID_DWebBrowserEvents2{0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

// BeforeNavigate2's arguments, in reverse: [0] cancel (VT_BOOL | VT_BYREF), [1] headers (a VT_BSTR behind
// VT_VARIANT | VT_BYREF: "Referer: <address of the document that started it>\r\n", or empty without one;
// the only trace of the frame that WebKit gives), [4] flags (VT_I4, kNavigate...), [5] the address
// (a VT_BSTR behind VT_VARIANT | VT_BYREF), [6] the control. An address that no web view shows (mailto:, a
// program's own scheme) is never loaded: the host may hand it to the desktop itself.
inline constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
inline constexpr std::int32_t kNavigateUserGesture = 0x1;  // a click or a key started it
inline constexpr std::int32_t kNavigateTopFrameLink = 0x2;  // the player's click on a link of the top document
// A server's redirect while the host's own Navigate has no document yet (the first load has no frames, so
// it is that load's).
inline constexpr std::int32_t kNavigateHostRedirect = 0x4;
inline constexpr std::int32_t kNavigateHostLoad = 0x8;  // the host's own Navigate
// Back, forward or a reload: to a document that the view has shown before.
inline constexpr std::int32_t kNavigateHistory = 0x10;
inline constexpr DISPID DISPID_ONFULLSCREEN = 254;  // one VT_BOOL: the page took (true) or left its full screen
inline constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;
// An event of this control's own: the page's process ended without the host asking for it. One VT_I4, a
// kPageEnd... reason. The view keeps the page's last picture and takes no input until the host navigates
// again, which starts a new process.
inline constexpr DISPID DISPID_PAGEPROCESSENDED = 4001;
inline constexpr std::int32_t kPageEndCrashed = 0;      // it crashed, or something killed it
inline constexpr std::int32_t kPageEndMemoryLimit = 1;  // the browser ended it for using too much memory
// An event of this control's own: a navigation of the top document has its answer, which is not shown yet.
// BeforeNavigate2 cannot tell the top document's navigations from a frame's (the browser says which only
// once the answer comes); this event comes for the top document's only, after BeforeNavigate2 let it go,
// with the same arguments as that navigation's BeforeNavigate2 (its address is the one answering, after
// any redirect). Cancel keeps the document on show.
inline constexpr DISPID DISPID_TOPFRAMENAVIGATION = 4002;

inline constexpr IID DIID_HTMLDocumentEvents2{0x3050F613, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
inline constexpr IID IID_IHTMLEventObj{0x3050F32D, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
inline constexpr IID IID_IHTMLElement{0x3050F1FF, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
inline constexpr DISPID DISPID_HTMLELEMENTEVENTS2_ONCLICK = -600;

// An element of the page as the click events present it.
struct IHTMLElement : IDispatch {
  virtual HRESULT get_tagName(std::wstring* tag) = 0;
  virtual HRESULT get_parentElement(IHTMLElement** parent) = 0;  // S_OK with null at the root
  virtual HRESULT getAttribute(std::wstring const& name, std::int32_t flags, VARIANT* value) = 0;

 protected:
  ~IHTMLElement() = default;
};

struct IHTMLEventObj : IDispatch {
  virtual HRESULT get_srcElement(IHTMLElement** element) = 0;

 protected:
  ~IHTMLEventObj() = default;
};

struct IWebBrowser2 : IDispatch {
  // Loads the address in the view. A page process that has stopped answering is ended first, so the load
  // always happens; one that ended is replaced.
  virtual HRESULT Navigate(std::wstring const& url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                           VARIANT* headers) = 0;
  // The current top-level document; it answers IOleInPlaceActiveObject, and IConnectionPointContainer
  // with the connection point DIID_HTMLDocumentEvents2, whose sinks get the clicks of that document
  // (DISPID_HTMLELEMENTEVENTS2_ONCLICK with the event object).
  virtual HRESULT get_Document(IDispatch** document) = 0;
  // The address of the top document on show (empty before the first).
  virtual HRESULT get_LocationURL(std::wstring* url) = 0;
  // The page's own full screen (the Fullscreen API): whether an element of the page holds it; the host
  // can only end it (VARIANT_FALSE), as the player would with Escape. The page enters it on its own and
  // says so through OnFullScreen.
  virtual HRESULT get_FullScreen(VARIANT_BOOL* fullScreen) = 0;
  virtual HRESULT put_FullScreen(VARIANT_BOOL fullScreen) = 0;
  // Whether the page is on screen: a hidden page is told so (document.hidden) and stops drawing, as in a
  // browser window that is not shown.
  virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
  // Silences everything the page plays, without touching what the page itself muted.
  virtual HRESULT put_Muted(VARIANT_BOOL muted) = 0;
  // The page's zoom, in percent of its own size (100 is none): what the page lays out is that much larger,
  // and it is told a viewport that much smaller.
  virtual HRESULT put_ZoomPercent(int percent) = 0;
  // The picture of what the view shows of the page, at the view's size in device pixels (twice the size
  // at a scale of 2), without any window around it. `done` runs on the user-interface thread with an
  // image surface that it owns, or with null and the reason. E_FAIL, and no call, without a page on show.
  using SnapshotDone = std::function<void(cairo_surface_t* picture, std::string const& error)>;
  virtual HRESULT Snapshot(SnapshotDone done) = 0;

 protected:
  ~IWebBrowser2() = default;
};

// Makes the thread ready for controls (the window system must run).
HRESULT OleInitialize();
HRESULT OleCreate(CLSID const& clsid, REFIID riid, IOleClientSite* site, void** object);

// Where every web view of the program keeps its website data (cookies, local storage, databases) and
// its cache; both processes name the same folders. Call before the first control is made.
void ConfigureWebData(std::wstring const& dataFolder, std::wstring const& cacheFolder);

// Gives the pages of this process's web views shared memory for their threads (SharedArrayBuffer, and
// Atomics.wait in workers), as a game built for threads finds it in a browser tab. The browser's engine has
// it only as an option of a whole process, so every page of the process gets it, cross-origin isolated or
// not. Call before the first web view, while the process has no other thread (it sets an environment
// variable that the pages' processes read).
void LetPagesShareMemory();

// Lets the web context go when no web view of the process uses it any longer: the browser's network
// process ends with it, and the next web view or cache lookup starts them again. False, and nothing
// released, while a web view still lives or the HTTP cache is in use (UrlCache.h). Call on the
// user-interface thread.
bool ReleaseUnusedWebData();

}  // namespace platform
