#pragma once
// The browser host: one object that is the web browser control's client site, in-place site and frame,
// UI handler and event sink, with one reference count. It creates the control, activates it in a host
// window, navigates and sizes it, and hands two events to derived classes. Its owner deletes it; the
// reference count never frees it.
#include <string>

#include "platform/WebBrowser.h"

namespace browserhost {

using namespace platform;

// A navigation as the control announces it, before anything loads.
struct Navigation {
  std::wstring url;
  std::wstring referrer;  // the document that started it, as its request names it; empty without one
  bool userGesture = false;  // a click or a key started it
  bool topFrameLink = false;  // the player clicked a link of the top document (not of one of its frames)
  bool hostRedirect = false;  // a server's redirect of the host's own NavigateTo, before its document came
  bool hostLoad = false;  // the host's own NavigateTo
  bool history = false;  // back, forward or a reload, to a document the view has shown
};

// Why a page's process ended on its own, as the browser says.
enum class PageEnd { Crashed, MemoryLimit };
// For the debug channel: "it crashed or was killed", ...
std::wstring PageEndText(PageEnd why);

class CWebBrowserBase : public RefCounted<LastRelease::Keeps, IDispatch, IOleClientSite, IOleInPlaceSite,
                                          IOleInPlaceFrame, IDocHostUIHandler> {
 public:
  CWebBrowserBase();
  virtual ~CWebBrowserBase();
  CWebBrowserBase(CWebBrowserBase const&) = delete;
  CWebBrowserBase& operator=(CWebBrowserBase const&) = delete;

  bool Activate();
  bool SetBrowserRect(Rect const& rect);
  bool NavigateTo(std::wstring const& url);
  IWebBrowser2* GetWebBrowser2();
  HWND FindDocumentWindow();
  std::wstring ShownAddress();  // the top document's; empty before the first

  // IUnknown, shared by the five interfaces.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IDispatch: the event sink.
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, wchar_t const** names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 void* exception, UINT* argumentError) override;

  // The host's own operations.
  virtual HWND GetHostWindow();
  virtual void OnDocumentComplete(std::wstring const& url);
  // Any frame's navigation, before it starts.
  virtual void OnBeforeNavigate2(Navigation const& navigation, VARIANT_BOOL* cancel);
  // The top document's navigation, once its answer has come and before it shows; its url is the address
  // that answers. Cancel keeps the document on show.
  virtual void OnTopFrameNavigation(Navigation const& navigation, VARIANT_BOOL* cancel);
  virtual void OnFullScreen(bool fullScreen);  // the page entered or left its own full screen
  // The page's process ended without the host asking: the view shows the page's last picture, frozen, and
  // takes no keys until the host navigates again.
  virtual void OnPageProcessEnded(PageEnd why);

  // Offers a key to the control before the host window handles it: true when the page has it. A key that
  // the page then leaves alone comes back to the host window (and is offered again, answered false).
  bool TranslateKey(UINT message, WPARAM wParam, LPARAM lParam);

  // IOleClientSite
  HRESULT SaveObject() override;
  HRESULT GetMoniker(std::uint32_t assign, std::uint32_t which, void** moniker) override;
  HRESULT GetContainer(void** container) override;
  HRESULT ShowObject() override;
  HRESULT OnShowWindow(bool show) override;
  HRESULT RequestNewObjectLayout() override;

  // IOleWindow, for the in-place site and the frame alike.
  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(bool enterMode) override;

  // IOleInPlaceSite
  HRESULT CanInPlaceActivate() override;
  HRESULT OnInPlaceActivate() override;
  HRESULT OnUIActivate() override;
  HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, Rect* position, Rect* clip,
                           OLEINPLACEFRAMEINFO* frameInfo) override;
  HRESULT Scroll(SIZE extent) override;
  HRESULT OnUIDeactivate(bool undoable) override;
  HRESULT OnInPlaceDeactivate() override;
  HRESULT DiscardUndoState() override;
  HRESULT DeactivateAndUndo() override;
  HRESULT OnPosRectChange(Rect const* position) override;

  // IOleInPlaceUIWindow, IOleInPlaceFrame
  HRESULT GetBorder(Rect* border) override;
  HRESULT RequestBorderSpace(Rect const* widths) override;
  HRESULT SetBorderSpace(Rect const* widths) override;
  HRESULT SetActiveObject(IUnknown* activeObject, wchar_t const* name) override;
  HRESULT InsertMenus(void* menu, void* widths) override;
  HRESULT SetMenu(void* menu, void* olemenu, HWND activeObject) override;
  HRESULT RemoveMenus(void* menu) override;
  HRESULT SetStatusText(wchar_t const* text) override;
  HRESULT EnableModeless(bool enable) override;  // the frame's and the UI handler's
  HRESULT TranslateAccelerator(MSG* message, WORD id) override;

  // IDocHostUIHandler
  HRESULT ShowContextMenu(std::uint32_t id, Point const* at, IUnknown* target, IDispatch* object) override;
  HRESULT GetHostInfo(DOCHOSTUIINFO* info) override;
  HRESULT ShowUI(std::uint32_t id, IUnknown* active, IUnknown* target, IOleInPlaceFrame* frame,
                 IOleInPlaceUIWindow* document) override;
  HRESULT HideUI() override;
  HRESULT UpdateUI() override;
  HRESULT OnDocWindowActivate(bool activate) override;
  HRESULT OnFrameWindowActivate(bool activate) override;
  HRESULT ResizeBorder(Rect const* border, IOleInPlaceUIWindow* window, bool frameWindow) override;
  HRESULT TranslateAccelerator(MSG* message, GUID const* group, std::uint32_t id) override;
  HRESULT GetOptionKeyPath(wchar_t** key, std::uint32_t reserved) override;
  HRESULT GetDropTarget(IUnknown* dropTarget, IUnknown** replacement) override;
  HRESULT GetExternal(IDispatch** external) override;
  HRESULT TranslateUrl(std::uint32_t translate, wchar_t const* url, wchar_t** translated) override;
  HRESULT FilterDataObject(IUnknown* object, IUnknown** filtered) override;

  bool HasControl() const { return m_pOleObject != nullptr; }
  bool IsInPlaceActive() const { return m_bInPlaceActive; }

  // Where a derived host shows its page; the base neither sets nor reads it.
  Rect m_rcPage;

 protected:
  Rect m_rcObject;
  bool m_bInPlaceActive = false;
  std::wstring m_strUrl;
  IOleObject* m_pOleObject = nullptr;
  IOleInPlaceObject* m_pInPlaceObject = nullptr;
  IWebBrowser2* m_pWebBrowser2 = nullptr;

 private:
  Rect HostClientRect();
  bool m_bOleReady = false;
};

}  // namespace browserhost
