/*
 * Embeds the web browser control as an OLE in-place object. The constructor creates the control
 * with this object as its client site. Activate then places the control in GetHostWindow's window
 * and subscribes this object's IDispatch to DWebBrowserEvents2. Invoke turns those events into
 * Navigation values and calls the virtual On* hooks that derived hosts override. The remaining
 * interface methods answer the control's questions about window, rectangle and frame. They share
 * m_rcObject, which is refreshed from the host window's client area.
 */
#include "browserhost/WebBrowserBase.h"

#include <cwctype>

#include "platform/Window.h"

namespace browserhost {
namespace {

// Lengths are compared first, then each character through towlower, so "internet explorer_server"
// matches.
bool EqualsIgnoringCase(std::wstring const& a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

// A string argument that arrives as a reference to a variant holding a string.
std::wstring StringArgument(VARIANT const& argument) {
  // If the variant is neither a string reference nor a plain VT_BSTR, the result is an empty
  // string, so a missing URL or header reads as empty instead of failing.
  if (argument.vt == (VT_VARIANT | VT_BYREF) && argument.pvarVal && argument.pvarVal->vt == VT_BSTR)
    return argument.pvarVal->bstrVal;
  return argument.vt == VT_BSTR ? argument.bstrVal : std::wstring();
}

// The value of a header in BeforeNavigate2's header lines ("Name: value\r\n" each); empty without it.
std::wstring HeaderValue(std::wstring const& headers, std::wstring const& name) {
  std::wstring const key = name + L": ";
  for (std::size_t line = 0; line < headers.size();) {
    std::size_t end = headers.find(L"\r\n", line);
    if (end == std::wstring::npos) end = headers.size();
    if (headers.compare(line, key.size(), key) == 0) return headers.substr(line + key.size(), end - line - key.size());
    // This skips the "\r\n". On a last line without one, end + 2 passes the size and ends the
    // loop.
    line = end + 2;
  }
  return {};
}

}  // namespace

// The host is its owner's; no reference is counted for its creation.
CWebBrowserBase::CWebBrowserBase() : RefCounted(0) {
  // OLE must be initialized before OleCreate. If any step fails, m_pOleObject stays null, so
  // HasControl is false and Activate and TranslateKey return false.
  m_bOleReady = SUCCEEDED(OleInitialize());
  if (!m_bOleReady) return;
  if (FAILED(OleCreate(CLSID_WebBrowser, IID_IOleObject, static_cast<IOleClientSite*>(this),
                       reinterpret_cast<void**>(&m_pOleObject)))) {
    // The pointer is reset so that the destructor and HasControl see no control.
    m_pOleObject = nullptr;
    return;
  }
  // Without this interface, SetBrowserRect fails once the control is active.
  if (FAILED(m_pOleObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject))))
    m_pInPlaceObject = nullptr;
}

// The control goes first: it holds references to this object's interfaces.
CWebBrowserBase::~CWebBrowserBase() {
  if (m_pOleObject) m_pOleObject->Close(0);
  if (m_pWebBrowser2) m_pWebBrowser2->Release();
  if (m_pInPlaceObject) m_pInPlaceObject->Release();
  if (m_pOleObject) m_pOleObject->Release();
}

bool CWebBrowserBase::Activate() {
  if (!m_pOleObject) return false;
  // An empty rectangle, as before any SetBrowserRect, is replaced by the host window's client
  // area.
  if (m_rcObject.Width() == 0 || m_rcObject.Height() == 0) m_rcObject = HostClientRect();
  // A second call returns here without advising the event sink again.
  if (m_bInPlaceActive) return true;
  // The flag is set before DoVerb because CanInPlaceActivate answers S_OK only while it is set.
  m_bInPlaceActive = true;
  if (FAILED(m_pOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0,
                                  GetHostWindow(), &m_rcObject)))
    return false;
  IWebBrowser2* browser = GetWebBrowser2();
  IConnectionPointContainer* container = nullptr;
  if (!browser || FAILED(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
    return false;
  IConnectionPoint* point = nullptr;
  HRESULT result = container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
  container->Release();
  if (FAILED(result)) return false;
  std::uint32_t cookie = 0;
  // Connects this object's IDispatch so that Invoke receives the DWebBrowserEvents2 calls.
  result = point->Advise(static_cast<IDispatch*>(this), &cookie);
  point->Release();
  return SUCCEEDED(result);
}

bool CWebBrowserBase::SetBrowserRect(Rect const& rect) {
  // Before activation, only the rectangle is stored, and Activate passes it to DoVerb. Afterwards,
  // a failed call leaves m_rcObject at its old value. For example, {10,20,810,620} gives an 800 by
  // 600 extent.
  if (m_bInPlaceActive) {
    SIZE const size{rect.right - rect.left, rect.bottom - rect.top};
    if (!m_pOleObject || FAILED(m_pOleObject->SetExtent(DVASPECT_CONTENT, &size))) return false;
    if (!m_pInPlaceObject || FAILED(m_pInPlaceObject->SetObjectRects(&rect, &rect))) return false;
  }
  m_rcObject = rect;
  return true;
}

bool CWebBrowserBase::NavigateTo(std::wstring const& url) {
  // The address is recorded even when there is no browser to navigate.
  m_strUrl = url;
  IWebBrowser2* browser = GetWebBrowser2();
  if (!browser) return false;
  return SUCCEEDED(browser->Navigate(url, nullptr, nullptr, nullptr, nullptr));
}

IWebBrowser2* CWebBrowserBase::GetWebBrowser2() {
  // The pointer is fetched once and cached. Callers borrow it, and the only reference is released
  // in the destructor.
  if (m_pWebBrowser2) return m_pWebBrowser2;
  if (m_pOleObject && FAILED(m_pOleObject->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pWebBrowser2))))
    m_pWebBrowser2 = nullptr;
  return m_pWebBrowser2;
}

std::wstring CWebBrowserBase::ShownAddress() {
  std::wstring url;
  // The result is ignored, so a failed call returns an empty address.
  if (IWebBrowser2* browser = GetWebBrowser2()) (void)browser->get_LocationURL(&url);
  return url;
}

HWND CWebBrowserBase::FindDocumentWindow() {
  HWND window = 0;
  if (IWebBrowser2* browser = GetWebBrowser2()) {
    IServiceProvider* provider = nullptr;
    if (SUCCEEDED(browser->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&provider)))) {
      IOleWindow* outer = nullptr;
      // The shell browser's window is the top of the chain walked below.
      if (SUCCEEDED(provider->QueryService(SID_SShellBrowser, IID_IOleWindow, reinterpret_cast<void**>(&outer)))) {
        outer->GetWindow(&window);
        outer->Release();
      }
      provider->Release();
    }
  }
  // Only the first child is followed at each level. The answer is 0 when that chain ends before a
  // window of the document class.
  for (; window; window = platform::GetWindow(window, GW_CHILD))
    if (EqualsIgnoringCase(platform::GetClassName(window), L"Internet Explorer_Server")) return window;
  return 0;
}

Rect CWebBrowserBase::HostClientRect() {
  CWnd const* host = CWnd::FromHandle(GetHostWindow());
  // An empty rectangle is returned when FromHandle gives no window.
  return host ? host->GetClientRect() : Rect{};
}

HRESULT CWebBrowserBase::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // IUnknown and IDispatch give the same pointer, so every IUnknown query yields one identity.
  // IOleWindow goes through the in-place site.
  if (riid == IID_IUnknown || riid == IID_IDispatch)
    *object = static_cast<IDispatch*>(this);
  else if (riid == IID_IOleClientSite)
    *object = static_cast<IOleClientSite*>(this);
  else if (riid == IID_IDocHostUIHandler)
    *object = static_cast<IDocHostUIHandler*>(this);
  else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
    *object = static_cast<IOleInPlaceSite*>(this);
  else if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow)
    *object = static_cast<IOleInPlaceFrame*>(this);
  else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Each pointer handed out is counted. The base class never frees this object on the last
  // Release.
  AddRef();
  return S_OK;
}

// Type information is not offered; the control calls Invoke by DISPID.
HRESULT CWebBrowserBase::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::GetTypeInfo(UINT, LCID, void**) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::GetIDsOfNames(REFIID, wchar_t const**, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT CWebBrowserBase::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, void*, UINT*) {
  switch (id) {
    case DISPID_DOCUMENTCOMPLETE: {
      // The URL is the last parameter, and DISPPARAMS lists arguments last first, so it is
      // rgvarg[0].
      if (!params || params->cArgs < 1 || !params->rgvarg) return E_INVALIDARG;
      std::wstring const url = StringArgument(params->rgvarg[0]);
      OnDocumentComplete(url);
      return S_OK;
    }
    case DISPID_ONFULLSCREEN: {
      if (!params || params->cArgs < 1 || !params->rgvarg || params->rgvarg[0].vt != VT_BOOL) return E_INVALIDARG;
      OnFullScreen(params->rgvarg[0].boolVal != 0);
      return S_OK;
    }
    case DISPID_BEFORENAVIGATE2:
    case DISPID_TOPFRAMENAVIGATION: {
      // The arguments arrive last first: [0] is the cancel flag, [1] the headers, [4] the flags
      // and [5] the URL. That is why at least six are required.
      if (!params || params->cArgs < 6 || !params->rgvarg) return E_INVALIDARG;
      VARIANT const& cancel = params->rgvarg[0];
      if (cancel.vt != (VT_BOOL | VT_BYREF) || !cancel.pboolVal) return E_INVALIDARG;
      Navigation navigation;
      navigation.url = StringArgument(params->rgvarg[5]);
      // With no Referer header, the referrer stays empty, and WeighTopFrameNavigation refuses the
      // navigation unless a flag explains it.
      navigation.referrer = HeaderValue(StringArgument(params->rgvarg[1]), L"Referer");
      // Flags that are not VT_I4 read as 0, which leaves every Navigation flag false.
      std::int32_t const flags = params->rgvarg[4].vt == VT_I4 ? params->rgvarg[4].lVal : 0;
      navigation.userGesture = (flags & kNavigateUserGesture) != 0;
      navigation.topFrameLink = (flags & kNavigateTopFrameLink) != 0;
      navigation.hostRedirect = (flags & kNavigateHostRedirect) != 0;
      navigation.hostLoad = (flags & kNavigateHostLoad) != 0;
      navigation.history = (flags & kNavigateHistory) != 0;
      if (id == DISPID_TOPFRAMENAVIGATION)
        OnTopFrameNavigation(navigation, cancel.pboolVal);
      else
        OnBeforeNavigate2(navigation, cancel.pboolVal);
      return S_OK;
    }
    case DISPID_PAGEPROCESSENDED: {
      if (!params || params->cArgs < 1 || !params->rgvarg || params->rgvarg[0].vt != VT_I4) return E_INVALIDARG;
      // Any reason other than kPageEndMemoryLimit counts as a crash.
      OnPageProcessEnded(params->rgvarg[0].lVal == kPageEndMemoryLimit ? PageEnd::MemoryLimit : PageEnd::Crashed);
      return S_OK;
    }
    // Other events are answered E_NOTIMPL and have no effect on the host.
    default: return E_NOTIMPL;
  }
}

std::wstring PageEndText(PageEnd why) {
  switch (why) {
    case PageEnd::MemoryLimit: return L"the browser ended it for using more memory than it allows";
    case PageEnd::Crashed: break;
  }
  // Reached for Crashed and for any value outside the enumeration.
  return L"it crashed or was killed";
}

// The base has no host window and ignores every event; derived hosts override these.
HWND CWebBrowserBase::GetHostWindow() { return 0; }
void CWebBrowserBase::OnDocumentComplete(std::wstring const&) {}
void CWebBrowserBase::OnBeforeNavigate2(Navigation const&, VARIANT_BOOL*) {}
void CWebBrowserBase::OnTopFrameNavigation(Navigation const&, VARIANT_BOOL*) {}
void CWebBrowserBase::OnFullScreen(bool) {}
void CWebBrowserBase::OnPageProcessEnded(PageEnd) {}

bool CWebBrowserBase::TranslateKey(UINT message, WPARAM wParam, LPARAM lParam) {
  IOleInPlaceActiveObject* active = nullptr;
  if (!m_pOleObject ||
      FAILED(m_pOleObject->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))))
    return false;
  // The key is addressed to the document window so the page handles it as its own. If no such
  // window is found, the handle is 0.
  MSG msg{FindDocumentWindow(), message, wParam, lParam};
  HRESULT const used = active->TranslateAccelerator(&msg);
  active->Release();
  // Only S_OK means the page used the key; S_FALSE or an error returns false.
  return used == S_OK;
}

HRESULT CWebBrowserBase::SaveObject() { return S_OK; }
HRESULT CWebBrowserBase::GetMoniker(std::uint32_t, std::uint32_t, void** moniker) {
  // The out pointers are cleared before the failure is reported.
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}
HRESULT CWebBrowserBase::GetContainer(void** container) {
  if (container) *container = nullptr;
  return E_FAIL;
}
HRESULT CWebBrowserBase::ShowObject() { return S_OK; }
HRESULT CWebBrowserBase::OnShowWindow(bool) { return S_OK; }
HRESULT CWebBrowserBase::RequestNewObjectLayout() { return S_OK; }

HRESULT CWebBrowserBase::GetWindow(HWND* window) {
  // The in-place site and the frame both report the host window.
  if (window) *window = GetHostWindow();
  return S_OK;
}
HRESULT CWebBrowserBase::ContextSensitiveHelp(bool) { return E_NOTIMPL; }

// The answer follows the flag that Activate sets.
HRESULT CWebBrowserBase::CanInPlaceActivate() { return m_bInPlaceActive ? S_OK : S_FALSE; }
HRESULT CWebBrowserBase::OnInPlaceActivate() { return S_OK; }
HRESULT CWebBrowserBase::OnUIActivate() { return S_OK; }

HRESULT CWebBrowserBase::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, Rect* position,
                                          Rect* clip, OLEINPLACEFRAMEINFO* frameInfo) {
  if (frame) {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The caller gets its own reference to this object as the frame. No separate document window
    // is offered.
    AddRef();
  }
  if (document) *document = nullptr;
  // The position and the clip are both the whole client area, re-read on each call, so a resized
  // host shows at the next query.
  m_rcObject = HostClientRect();
  if (position) *position = m_rcObject;
  if (clip) *clip = m_rcObject;
  if (frameInfo) {
    CWnd const* host = CWnd::FromHandle(GetHostWindow());
    frameInfo->cb = 20;
    frameInfo->fMDIApp = false;
    // The frame window is the host's parent, or 0 when the host has no parent.
    frameInfo->hwndFrame = host && host->GetParent() ? host->GetParent()->GetSafeHwnd() : 0;
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
  }
  return S_OK;
}

HRESULT CWebBrowserBase::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::OnUIDeactivate(bool) { return S_OK; }
HRESULT CWebBrowserBase::OnInPlaceDeactivate() { return S_OK; }
HRESULT CWebBrowserBase::DiscardUndoState() { return S_OK; }
HRESULT CWebBrowserBase::DeactivateAndUndo() { return S_OK; }
HRESULT CWebBrowserBase::OnPosRectChange(Rect const*) { return S_OK; }

HRESULT CWebBrowserBase::GetBorder(Rect* border) {
  // The whole client area is reported as border space, refreshed the same way as in
  // GetWindowContext.
  m_rcObject = HostClientRect();
  if (border) *border = m_rcObject;
  return S_OK;
}
// Border-space requests are accepted without reserving anything. Menus, status text and modeless
// changes are not supported.
HRESULT CWebBrowserBase::RequestBorderSpace(Rect const*) { return S_OK; }
HRESULT CWebBrowserBase::SetBorderSpace(Rect const*) { return S_OK; }
HRESULT CWebBrowserBase::SetActiveObject(IUnknown*, wchar_t const*) { return S_OK; }
HRESULT CWebBrowserBase::InsertMenus(void*, void*) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::SetMenu(void*, void*, HWND) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::RemoveMenus(void*) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::SetStatusText(wchar_t const*) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::EnableModeless(bool) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::TranslateAccelerator(MSG*, WORD) { return E_NOTIMPL; }

HRESULT CWebBrowserBase::ShowContextMenu(std::uint32_t, Point const*, IUnknown*, IDispatch*) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::GetHostInfo(DOCHOSTUIINFO* info) {
  // The no-3D-outer-border flag is added to the flags the control passed in; the others are kept.
  if (info) info->dwFlags |= DOCHOSTUIFLAG_NO3DOUTERBORDER;
  return S_OK;
}
HRESULT CWebBrowserBase::ShowUI(std::uint32_t, IUnknown*, IUnknown*, IOleInPlaceFrame*, IOleInPlaceUIWindow*) {
  return E_NOTIMPL;
}
HRESULT CWebBrowserBase::HideUI() { return E_NOTIMPL; }
HRESULT CWebBrowserBase::UpdateUI() { return E_NOTIMPL; }
HRESULT CWebBrowserBase::OnDocWindowActivate(bool) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::OnFrameWindowActivate(bool) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::ResizeBorder(Rect const*, IOleInPlaceUIWindow*, bool) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::TranslateAccelerator(MSG*, GUID const*, std::uint32_t) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::GetOptionKeyPath(wchar_t**, std::uint32_t) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::GetDropTarget(IUnknown*, IUnknown**) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::GetExternal(IDispatch** external) {
  // The page gets no external object, and S_OK reports that as a valid answer.
  if (external) *external = nullptr;
  return S_OK;
}
// Both functions leave their output parameters unset.
HRESULT CWebBrowserBase::TranslateUrl(std::uint32_t, wchar_t const*, wchar_t**) { return E_NOTIMPL; }
HRESULT CWebBrowserBase::FilterDataObject(IUnknown*, IUnknown**) { return E_NOTIMPL; }

}  // namespace browserhost
