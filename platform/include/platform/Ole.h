/*
 * Declares the plain structs, identifiers and abstract interfaces through which an embedding site
 * and an in-place activated control talk. The site answers through IOleClientSite, IOleInPlaceSite
 * and IDocHostUIHandler, and hands out frame and document windows from GetWindowContext, while the
 * control is reached through IOleObject, IOleInPlaceObject and IOleInPlaceActiveObject. Interfaces
 * are reached by the identifiers declared here, event sinks attach through connection points, and
 * services are asked of IServiceProvider. GetClassName and GetWindow with GW_CHILD let a caller
 * walk down to the control's windows.
 */
#pragma once
// The site and object interfaces of an in-place activated control, as the browser host and the browser
// control use them.
#include "platform/Com.h"

namespace platform {

// A window message handed to the TranslateAccelerator calls: its target window and the three
// message values, all zero unless set.
struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Filled through the frameInfo pointer of IOleInPlaceSite::GetWindowContext, next to the frame and
// document interfaces and the position and clip rectangles.
struct OLEINPLACEFRAMEINFO {
  UINT cb = 0;
  bool fMDIApp = false;
  HWND hwndFrame = 0;
  void* haccel = nullptr;
  UINT cAccelEntries = 0;
};

// A single bit of DOCHOSTUIINFO::dwFlags, so it combines with other flags by OR.
inline constexpr std::uint32_t DOCHOSTUIFLAG_NO3DOUTERBORDER = 0x00200000;

// cbSize starts as this struct's own size, so an instance made here names its layout before
// GetHostInfo fills the rest.
struct DOCHOSTUIINFO {
  ULONG cbSize = sizeof(DOCHOSTUIINFO);
  std::uint32_t dwFlags = 0;
  std::uint32_t dwDoubleClick = 0;
};

// An extent in two signed 32-bit values, as Scroll and SetExtent take it.
struct SIZE {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
};

// Each identifier names one interface declared below, and SID_SShellBrowser is the service
// identifier for QueryService; the numbers are kept exactly as written.
inline constexpr IID IID_IOleClientSite{0x00000118, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleWindow{0x00000114, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceSite{0x00000119, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceUIWindow{0x00000115, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceFrame{0x00000116, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleObject{0x00000112, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObject{0x00000113, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceActiveObject{0x00000117, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IConnectionPointContainer{0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IServiceProvider{0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
inline constexpr IID IID_IDocHostUIHandler{0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
inline constexpr GUID SID_SShellBrowser{0x000214E2, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Declared ahead because GetWindowContext in IOleInPlaceSite hands out both before their
// definitions.
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;

struct IOleClientSite : IUnknown {
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT GetMoniker(std::uint32_t assign, std::uint32_t which, void** moniker) = 0;
  virtual HRESULT GetContainer(void** container) = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(bool show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;

 protected:
  // The protected non-virtual destructor stops code from deleting an object through this interface
  // pointer; every interface below keeps the same rule.
  ~IOleClientSite() = default;
};

struct IOleWindow : IUnknown {
  virtual HRESULT GetWindow(HWND* window) = 0;
  virtual HRESULT ContextSensitiveHelp(bool enterMode) = 0;

 protected:
  ~IOleWindow() = default;
};

// GetWindowContext answers through five out-pointers at once: frame, document window, position,
// clip and frame info.
struct IOleInPlaceSite : IOleWindow {
  virtual HRESULT CanInPlaceActivate() = 0;
  virtual HRESULT OnInPlaceActivate() = 0;
  virtual HRESULT OnUIActivate() = 0;
  virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, Rect* position,
                                   Rect* clip, OLEINPLACEFRAMEINFO* frameInfo) = 0;
  virtual HRESULT Scroll(SIZE extent) = 0;
  virtual HRESULT OnUIDeactivate(bool undoable) = 0;
  virtual HRESULT OnInPlaceDeactivate() = 0;
  virtual HRESULT DiscardUndoState() = 0;
  virtual HRESULT DeactivateAndUndo() = 0;
  virtual HRESULT OnPosRectChange(Rect const* position) = 0;

 protected:
  ~IOleInPlaceSite() = default;
};

struct IOleInPlaceUIWindow : IOleWindow {
  virtual HRESULT GetBorder(Rect* border) = 0;
  virtual HRESULT RequestBorderSpace(Rect const* widths) = 0;
  virtual HRESULT SetBorderSpace(Rect const* widths) = 0;
  virtual HRESULT SetActiveObject(IUnknown* activeObject, wchar_t const* name) = 0;

 protected:
  ~IOleInPlaceUIWindow() = default;
};

// Adds menu, status text, modeless and accelerator calls to the border calls of
// IOleInPlaceUIWindow, so a frame can be passed wherever a UI window is expected.
struct IOleInPlaceFrame : IOleInPlaceUIWindow {
  virtual HRESULT InsertMenus(void* menu, void* widths) = 0;
  virtual HRESULT SetMenu(void* menu, void* olemenu, HWND activeObject) = 0;
  virtual HRESULT RemoveMenus(void* menu) = 0;
  virtual HRESULT SetStatusText(wchar_t const* text) = 0;
  virtual HRESULT EnableModeless(bool enable) = 0;
  virtual HRESULT TranslateAccelerator(MSG* message, WORD id) = 0;

 protected:
  ~IOleInPlaceFrame() = default;
};

// The handler a host gives a document for context menus, host flags, UI show and hide,
// accelerators, drop targets and address translation; most calls return only an HRESULT.
struct IDocHostUIHandler : IUnknown {
  virtual HRESULT ShowContextMenu(std::uint32_t id, Point const* at, IUnknown* target, IDispatch* object) = 0;
  virtual HRESULT GetHostInfo(DOCHOSTUIINFO* info) = 0;
  virtual HRESULT ShowUI(std::uint32_t id, IUnknown* active, IUnknown* target, IOleInPlaceFrame* frame,
                         IOleInPlaceUIWindow* document) = 0;
  virtual HRESULT HideUI() = 0;
  virtual HRESULT UpdateUI() = 0;
  virtual HRESULT EnableModeless(bool enable) = 0;
  virtual HRESULT OnDocWindowActivate(bool activate) = 0;
  virtual HRESULT OnFrameWindowActivate(bool activate) = 0;
  virtual HRESULT ResizeBorder(Rect const* border, IOleInPlaceUIWindow* window, bool frameWindow) = 0;
  virtual HRESULT TranslateAccelerator(MSG* message, GUID const* group, std::uint32_t id) = 0;
  virtual HRESULT GetOptionKeyPath(wchar_t** key, std::uint32_t reserved) = 0;
  virtual HRESULT GetDropTarget(IUnknown* dropTarget, IUnknown** replacement) = 0;
  virtual HRESULT GetExternal(IDispatch** external) = 0;
  virtual HRESULT TranslateUrl(std::uint32_t translate, wchar_t const* url, wchar_t** translated) = 0;
  virtual HRESULT FilterDataObject(IUnknown* object, IUnknown** filtered) = 0;

 protected:
  ~IDocHostUIHandler() = default;
};

// The control's side.
inline constexpr std::int32_t OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr std::uint32_t DVASPECT_CONTENT = 1;

// DoVerb gives the control its client site, its parent window and its position together in one
// call.
struct IOleObject : IUnknown {
  virtual HRESULT DoVerb(std::int32_t verb, MSG const* message, IOleClientSite* activeSite, std::int32_t index,
                         HWND parent, Rect const* position) = 0;
  virtual HRESULT SetExtent(std::uint32_t aspect, SIZE const* size) = 0;
  virtual HRESULT Close(std::uint32_t saveOption) = 0;

 protected:
  ~IOleObject() = default;
};

// SetObjectRects moves the control to a new position and clip rectangle.
struct IOleInPlaceObject : IOleWindow {
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT SetObjectRects(Rect const* position, Rect const* clip) = 0;

 protected:
  ~IOleInPlaceObject() = default;
};

struct IOleInPlaceActiveObject : IOleWindow {
  // S_OK when the page used the key. A page whose process ended, or has stopped answering, is not offered
  // the key (S_FALSE): it could never hand it back.
  virtual HRESULT TranslateAccelerator(MSG* message) = 0;

 protected:
  ~IOleInPlaceActiveObject() = default;
};

// Advise returns a cookie through its out-pointer; Unadvise takes that same cookie to detach the
// sink.
struct IConnectionPoint : IUnknown {
  virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

 protected:
  ~IConnectionPoint() = default;
};

// Finds the connection point of the events interface named by riid.
struct IConnectionPointContainer : IUnknown {
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

struct IServiceProvider : IUnknown {
  virtual HRESULT QueryService(GUID const& service, REFIID riid, void** object) = 0;

 protected:
  ~IServiceProvider() = default;
};

// Windows of the browser control, by class name and first child.
inline constexpr UINT GW_CHILD = 5;
std::wstring GetClassName(HWND window);
HWND GetWindow(HWND window, UINT relation);

}  // namespace platform
