// The web browser control on WebKitGTK. One object answers the control's interfaces; the web view sits in
// an outer box placed in the host window's client area. Navigation decisions (every frame) become
// BeforeNavigate2, and the top document's answer, before it shows, TopFrameNavigation; a user script in an
// isolated world reports each completed document (every frame), which becomes DocumentComplete. A page sees
// no object of the host and cannot reach that script world.
#include <gtk/gtkx.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "../internal/KeyState.h"
#include "../internal/Keys.h"
#include "../internal/WindowInternals.h"
#include "DecidedNavigations.h"
#include "HtmlEvents.h"
#include "KeyDelivery.h"
#include "PageWindows.h"
#include "Rendering.h"
#include "WebData.h"
#include <map>
#include <memory>
#include <vector>
#include "platform/Debug.h"
#include "platform/Text.h"
#include "platform/WebBrowser.h"

namespace platform {
namespace {

constexpr char kScriptWorld[] = "vx-host";
constexpr char kDocumentCompleteHandler[] = "vxDocumentComplete";
constexpr char kDocumentCompleteScript[] = R"JS((function () {
  function report() {
    window.webkit.messageHandlers.vxDocumentComplete.postMessage(String(document.location.href));
  }
  if (document.readyState === 'complete') report(); else window.addEventListener('load', report, {once: true});
})();)JS";

// The document is one for every script world, so the host's world can end the page's full screen.
constexpr char kExitFullScreenScript[] = "if (document.fullscreenElement) document.exitFullscreen();";

constexpr char kClickHandler[] = "vxClick";
constexpr char kClickScript[] = R"JS(document.addEventListener('click', function (event) {
  var chain = [];
  for (var node = event.target; node && node.nodeType === 1; node = node.parentElement)
    chain.push({tag: String(node.tagName), href: node.getAttribute('href'),
                url: typeof node.href === 'string' ? node.href : null});
  window.webkit.messageHandlers.vxClick.postMessage(chain);
}, true);)JS";

class WebBrowserControl;

// A top-level document: answers the control's in-place active object for key handling and offers the
// document's click events. A sink connected to a document that has since been replaced hears nothing.
class WebDocument final
    : public RefCounted<LastRelease::Deletes, IDispatch, IConnectionPointContainer, IConnectionPoint> {
 public:
  WebDocument(WebBrowserControl* control, std::uint32_t generation);
  ~WebDocument();
  HRESULT QueryInterface(REFIID riid, void** object) override;
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, wchar_t const**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, void*, UINT*) override { return E_NOTIMPL; }
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;
  HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
  HRESULT Unadvise(std::uint32_t cookie) override;

 private:
  WebBrowserControl* m_control;
  std::uint32_t m_generation;
};

class WebBrowserControl final
    : public RefCounted<LastRelease::Deletes, IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject,
                        IWebBrowser2, IConnectionPointContainer, IConnectionPoint, IServiceProvider> {
 public:
  explicit WebBrowserControl(IOleClientSite* site) : m_site(site) {
    if (m_site) m_site->AddRef();
  }

  ~WebBrowserControl() {
    Close(0);
    if (m_site) m_site->Release();
  }

  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOleObject) *object = static_cast<IOleObject*>(this);
    else if (riid == IID_IOleInPlaceObject || riid == IID_IOleWindow) *object = static_cast<IOleInPlaceObject*>(this);
    else if (riid == IID_IOleInPlaceActiveObject) *object = static_cast<IOleInPlaceActiveObject*>(this);
    else if (riid == IID_IWebBrowser2 || riid == IID_IDispatch) *object = static_cast<IWebBrowser2*>(this);
    else if (riid == IID_IConnectionPointContainer) *object = static_cast<IConnectionPointContainer*>(this);
    else if (riid == IID_IServiceProvider) *object = static_cast<IServiceProvider*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  // IOleObject
  HRESULT DoVerb(std::int32_t verb, MSG const*, IOleClientSite* activeSite, std::int32_t, HWND parent,
                 Rect const* position) override {
    if (verb != OLEIVERB_INPLACEACTIVATE) return E_NOTIMPL;
    if (m_outer) return S_OK;
    IOleClientSite* site = activeSite ? activeSite : m_site;
    IOleInPlaceSite* inPlace = nullptr;
    if (!site || FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace))))
      return E_FAIL;
    HRESULT const allowed = inPlace->CanInPlaceActivate();
    Rect place = position ? *position : Rect{};
    if (allowed == S_OK) {
      inPlace->OnInPlaceActivate();
      IOleInPlaceFrame* frame = nullptr;
      IOleInPlaceUIWindow* document = nullptr;
      Rect clip;
      OLEINPLACEFRAMEINFO info{};
      info.cb = sizeof info;
      if (SUCCEEDED(inPlace->GetWindowContext(&frame, &document, &place, &clip, &info)) && position) place = *position;
      if (frame) frame->Release();
      if (document) document->Release();
    }
    inPlace->Release();
    if (allowed != S_OK) return E_FAIL;
    AskHostInfo(site);
    return CreateView(parent, place) ? S_OK : E_FAIL;
  }
  HRESULT SetExtent(std::uint32_t aspect, SIZE const* size) override {
    return aspect == DVASPECT_CONTENT && size ? S_OK : E_INVALIDARG;
  }
  HRESULT Close(std::uint32_t) override {
    if (m_sink) m_sink->Release();
    m_sink = nullptr;
    for (auto const& [cookie, entry] : m_documentSinks) entry.sink->Release();
    m_documentSinks.clear();
    if (m_outer) {
      gtk::ForgetWindowClass(m_outerHandle);
      gtk::ForgetWindowClass(m_viewHandle);
      g_signal_handlers_disconnect_by_data(m_view, this);
      g_signal_handlers_disconnect_by_data(m_content, this);
      gtk_widget_destroy(m_outer);
      g_object_unref(m_outer);
      g_object_unref(m_view);
      g_object_unref(m_content);
    }
    m_outer = m_view = nullptr;
    m_content = nullptr;
    m_outerHandle = m_viewHandle = 0;
    return S_OK;
  }

  // IOleWindow (the outer window of the browser)
  HRESULT GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = m_outerHandle;
    return m_outerHandle ? S_OK : E_FAIL;
  }
  HRESULT ContextSensitiveHelp(bool) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  HRESULT InPlaceDeactivate() override { return S_OK; }
  HRESULT SetObjectRects(Rect const* position, Rect const*) override {
    if (!position || !m_outer) return E_FAIL;
    Place(*position);
    return S_OK;
  }

  // IOleInPlaceActiveObject
  HRESULT TranslateAccelerator(MSG* message) override {
    if (!message || message->message != WM_KEYDOWN || !m_view || !IsPageAnswering()) return S_FALSE;
    GdkEventKey* current = gtk::CurrentKeyEvent::Get();
    GdkEvent* event = current && gtk::VirtualKeyFromKeyval(current->keyval) == message->wParam
                          ? gdk_event_copy(reinterpret_cast<GdkEvent*>(current))
                          : SynthesizeKey(UINT(message->wParam));
    if (!event) return S_FALSE;
    GdkWindow* window = gtk_widget_get_window(m_view);
    if (window) {
      g_object_unref(event->key.window);
      event->key.window = GDK_WINDOW(g_object_ref(window));
    }
    bool const used = gtk_widget_event(m_view, event);
    gdk_event_free(event);
    return used ? S_OK : S_FALSE;
  }

  // IDispatch (of IWebBrowser2)
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, wchar_t const**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, void*, UINT*) override { return E_NOTIMPL; }

  // IWebBrowser2
  HRESULT Navigate(std::wstring const& url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    if (!m_view) return E_FAIL;
    // A page that hangs would keep the load waiting behind it; WebKit starts a new process for the load.
    if (!m_pageEnded && !webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(m_view))) {
      OutputDebugString(L"web page: its process stopped answering and is ended for the new load");
      webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(m_view));
    }
    m_pageEnded = false;
    // As the browser writes the address, which is how its navigation names it.
    std::string const uri = ToUtf8(url);
    WebKitURIRequest* request = webkit_uri_request_new(uri.c_str());
    m_hostUri = webkit_uri_request_get_uri(request);
    g_object_unref(request);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), uri.c_str());
    m_hostLoad = true;
    return S_OK;
  }
  HRESULT get_LocationURL(std::wstring* url) override {
    if (!url) return E_POINTER;
    *url = FromUtf8(m_shownUri);
    return S_OK;
  }
  HRESULT get_Document(IDispatch** document) override {
    if (!document) return E_POINTER;
    *document = m_view && webkit_web_view_get_uri(WEBKIT_WEB_VIEW(m_view)) ? new WebDocument(this, m_generation) : nullptr;
    return *document ? S_OK : S_FALSE;
  }
  HRESULT get_FullScreen(VARIANT_BOOL* fullScreen) override {
    if (!fullScreen) return E_POINTER;
    *fullScreen = m_pageFullScreen ? -1 : 0;
    return S_OK;
  }
  // The page's element leaves full screen as it would on Escape: WebKit then says leave-fullscreen.
  HRESULT put_FullScreen(VARIANT_BOOL fullScreen) override {
    if (fullScreen) return E_INVALIDARG;
    if (!m_view) return E_FAIL;
    if (m_pageFullScreen)
      webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(m_view), kExitFullScreenScript, -1, kScriptWorld,
                                          nullptr, nullptr, nullptr, nullptr);
    return S_OK;
  }
  // A hidden view loses the keyboard focus of its window: it gets it back when shown again.
  HRESULT put_Visible(VARIANT_BOOL visible) override {
    if (!m_view) return E_FAIL;
    if (!visible && gtk_widget_get_visible(m_view)) {
      m_focusedWhenHidden = gtk_widget_is_focus(m_view);
      gtk_widget_hide(m_view);
    } else if (visible && !gtk_widget_get_visible(m_view)) {
      gtk_widget_show(m_view);
      if (m_focusedWhenHidden) gtk_widget_grab_focus(m_view);
    }
    return S_OK;
  }
  HRESULT put_Muted(VARIANT_BOOL muted) override {
    if (!m_view) return E_FAIL;
    webkit_web_view_set_is_muted(WEBKIT_WEB_VIEW(m_view), muted != 0);
    return S_OK;
  }

  HRESULT put_ZoomPercent(int percent) override {
    if (!m_view) return E_FAIL;
    if (percent <= 0) return E_INVALIDARG;
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(m_view), percent / 100.0);
    return S_OK;
  }
  // The view's own picture of its visible part: the page's pixels, neither the window's nor the screen's.
  HRESULT Snapshot(SnapshotDone done) override {
    if (!m_view || !gtk_widget_get_visible(m_view) || m_pageEnded) return E_FAIL;
    AddRef();
    webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(m_view), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 nullptr, &WebBrowserControl::OnSnapshot, new PendingSnapshot{this, std::move(done)});
    return S_OK;
  }

  // IConnectionPointContainer / IConnectionPoint: the browser's events.
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (!(riid == DIID_DWebBrowserEvents2)) return static_cast<HRESULT>(0x80040200u);  // no such connection point
    *point = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override {
    IDispatch* dispatch = nullptr;
    if (!sink || FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return E_FAIL;
    if (m_sink) m_sink->Release();
    m_sink = dispatch;
    if (cookie) *cookie = 1;
    return S_OK;
  }
  HRESULT Unadvise(std::uint32_t) override {
    if (m_sink) m_sink->Release();
    m_sink = nullptr;
    return S_OK;
  }

  // The current document's click sinks.
  std::uint32_t AddDocumentSink(IDispatch* sink, std::uint32_t generation) {
    sink->AddRef();
    m_documentSinks[++m_nextCookie] = {sink, generation};
    return m_nextCookie;
  }
  bool RemoveDocumentSink(std::uint32_t cookie) {
    auto const found = m_documentSinks.find(cookie);
    if (found == m_documentSinks.end()) return false;
    found->second.sink->Release();
    m_documentSinks.erase(found);
    return true;
  }

  // IServiceProvider: the browser's outer window.
  HRESULT QueryService(GUID const& service, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(service == SID_SShellBrowser) || !(riid == IID_IOleWindow)) return E_NOINTERFACE;
    return QueryInterface(IID_IOleWindow, object);
  }

 private:
  void AskHostInfo(IOleClientSite* site) {
    IDocHostUIHandler* handler = nullptr;
    if (FAILED(site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler)))) return;
    DOCHOSTUIINFO info;
    handler->GetHostInfo(&info);
    // The page is never given an object of the host.
    IDispatch* external = nullptr;
    if (SUCCEEDED(handler->GetExternal(&external)) && external) external->Release();
    handler->Release();
  }

  bool CreateView(HWND parent, Rect const& place) {
    GtkWidget* container = gtk::ClientContainerOf(parent);
    if (!container) return false;
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_in_world(content, kDocumentCompleteHandler, kScriptWorld);
    g_signal_connect(content, "script-message-received::vxDocumentComplete", G_CALLBACK(OnDocumentScript), this);
    WebKitUserScript* script = webkit_user_script_new_for_world(kDocumentCompleteScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kScriptWorld,
                                                                nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(content, kClickHandler, kScriptWorld);
    g_signal_connect(content, "script-message-received::vxClick", G_CALLBACK(OnClickScript), this);
    WebKitUserScript* clicks = webkit_user_script_new_for_world(kClickScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                                kScriptWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, clicks);
    webkit_user_script_unref(clicks);
    // The host window may be destroyed before the control is closed, taking the view with it: the control
    // keeps its own references to the view and its content manager until Close.
    m_view = GTK_WIDGET(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webkit::SharedWebContext(),
                                                       "user-content-manager", content, nullptr)));
    m_content = content;
    if (auto const policy = webkit::AccelerationPolicy())
      webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(m_view)), *policy);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(m_view, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(OnPress), this);
    g_signal_connect(m_view, "enter-fullscreen", G_CALLBACK(OnEnterFullScreen), this);
    g_signal_connect(m_view, "leave-fullscreen", G_CALLBACK(OnLeaveFullScreen), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
    webkit::KeyDelivery::Watch(m_view);
    gtk_widget_set_can_focus(m_view, TRUE);
    m_outer = GTK_WIDGET(g_object_ref_sink(gtk_event_box_new()));
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(m_outer), TRUE);
    gtk_container_add(GTK_CONTAINER(m_outer), m_view);
    gtk_widget_show(m_view);
    gtk_fixed_put(GTK_FIXED(container), m_outer, place.left, place.top);
    Place(place);
    gtk_widget_realize(m_outer);
    gtk_widget_realize(m_view);
    // The browser's windows draw inside the host window: a native X window of their own stops WebKit
    // from painting.
    m_outerHandle = gtk::NewInnerWindowHandle();
    m_viewHandle = gtk::NewInnerWindowHandle();
    gtk::RegisterWindowClass(m_outerHandle, L"Shell Embedding", m_viewHandle);
    gtk::RegisterWindowClass(m_viewHandle, L"Internet Explorer_Server", 0);
    return true;
  }

  // An empty rectangle keeps the browser active but out of sight.
  void Place(Rect const& place) {
    if (place.IsEmpty()) {
      gtk_widget_hide(m_outer);
      return;
    }
    gtk_fixed_move(GTK_FIXED(gtk_widget_get_parent(m_outer)), m_outer, place.left, place.top);
    gtk_widget_set_size_request(m_outer, place.Width(), place.Height());
    gtk_widget_show(m_outer);
  }

  GdkEvent* SynthesizeKey(UINT vk) const {
    unsigned const keyval = gtk::KeyvalFromVirtualKey(vk);
    GdkWindow* window = gtk_widget_get_window(m_view);
    if (!keyval || !window) return nullptr;
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.keyval = keyval;
    // A time of its own: the view tells this key from any other by it (KeyDelivery).
    event->key.time = guint32(g_get_monotonic_time() / 1000);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(window)), keyval, &keys, &count) && count > 0)
      event->key.hardware_keycode = guint16(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(window))));
    return event;
  }

  // The control is held until the picture (or its failure) is handed on.
  struct PendingSnapshot {
    WebBrowserControl* control;
    SnapshotDone done;
  };
  static void OnSnapshot(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingSnapshot> const pending(static_cast<PendingSnapshot*>(data));
    GError* error = nullptr;
    cairo_surface_t* picture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
    std::string const why = error ? error->message : (picture ? "" : "no picture");
    if (error) g_error_free(error);
    if (pending->done)
      pending->done(picture, why);
    else if (picture)
      cairo_surface_destroy(picture);
    pending->control->Release();
  }

  // Holds the control while an event is dispatched: the sink may release it.
  struct Hold {
    explicit Hold(WebBrowserControl* c) : control(c) { control->AddRef(); }
    ~Hold() { control->Release(); }
    WebBrowserControl* control;
  };

  void FireBeforeNavigate2(std::wstring const& url, std::wstring const& headers, std::int32_t flags,
                           VARIANT_BOOL* cancel, DISPID id = DISPID_BEFORENAVIGATE2) {
    if (!m_sink) return;
    VARIANT address;
    address.vt = VT_BSTR;
    address.bstrVal = url;
    VARIANT extra;
    extra.vt = VT_BSTR;
    extra.bstrVal = headers;
    VARIANT args[7];
    args[0].vt = VT_BOOL | VT_BYREF;
    args[0].pboolVal = cancel;
    args[1].vt = VT_VARIANT | VT_BYREF;
    args[1].pvarVal = &extra;
    args[4].vt = VT_I4;
    args[4].lVal = flags;
    args[5].vt = VT_VARIANT | VT_BYREF;
    args[5].pvarVal = &address;
    args[6].vt = VT_DISPATCH;
    args[6].pdispVal = static_cast<IWebBrowser2*>(this);
    DISPPARAMS params{args, 7};
    m_sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }

  void FireFullScreen(bool fullScreen) {
    if (!m_sink) return;
    VARIANT state;
    state.vt = VT_BOOL;
    state.boolVal = fullScreen ? -1 : 0;
    DISPPARAMS params{&state, 1};
    m_sink->Invoke(DISPID_ONFULLSCREEN, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }

  void FirePageProcessEnded(std::int32_t reason) {
    if (!m_sink) return;
    VARIANT why;
    why.vt = VT_I4;
    why.lVal = reason;
    DISPPARAMS params{&why, 1};
    m_sink->Invoke(DISPID_PAGEPROCESSENDED, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }

  bool IsPageAnswering() const {
    return !m_pageEnded && webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(m_view));
  }

  // The page's process is gone: the view shows its last picture and answers nothing until the next load.
  // An end that the control itself asked for (a hung page before a new load) is no news to the host.
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebBrowserControl* self) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    self->m_pageEnded = true;
    self->m_pageFullScreen = false;
    Hold const hold(self);
    self->FirePageProcessEnded(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? kPageEndMemoryLimit : kPageEndCrashed);
  }

  void FireDocumentComplete(std::wstring const& url) {
    if (!m_sink) return;
    VARIANT address;
    address.vt = VT_BSTR;
    address.bstrVal = url;
    VARIANT args[2];
    args[0].vt = VT_VARIANT | VT_BYREF;
    args[0].pvarVal = &address;
    args[1].vt = VT_DISPATCH;
    args[1].pdispVal = static_cast<IWebBrowser2*>(this);
    DISPPARAMS params{args, 2};
    m_sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }

  // A navigation that a click on a link of the top document started: its address is that link's, and the
  // top document's click came just before (the click script runs in the top frame only, so a frame's links
  // never match).
  bool FollowsTopFrameLink(char const* uri) {
    bool const follows = uri && m_clickedLink == uri && g_get_monotonic_time() - m_clickedAt < kClickToNavigation;
    m_clickedLink.clear();
    return follows;
  }

  static std::wstring RefererHeader(WebKitURIRequest* request) {
    if (SoupMessageHeaders* sent = webkit_uri_request_get_http_headers(request))
      if (char const* referrer = soup_message_headers_get_one(sent, "Referer"))
        return L"Referer: " + FromUtf8(referrer) + L"\r\n";
    return {};
  }

  static std::int32_t HistoryFlag(WebKitNavigationAction* action) {
    switch (webkit_navigation_action_get_navigation_type(action)) {
      case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      case WEBKIT_NAVIGATION_TYPE_RELOAD:
      case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return kNavigateHistory;
      default: return 0;
    }
  }

  // The top document's answer has come: the host hears which navigation it answers before it shows. The
  // answer is taken as the browser would (shown, or a download) unless the host cancels.
  gboolean DecideTopFrameAnswer(WebKitPolicyDecision* decision) {
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    char const* uri = webkit_uri_request_get_uri(request);
    webkit::DecidedNavigation navigation{uri ? uri : "", RefererHeader(request), 0};
    if (auto decided = m_decided.Take(navigation.uri)) navigation = std::move(*decided);
    Hold const hold(this);
    VARIANT_BOOL cancel = 0;
    FireBeforeNavigate2(FromUtf8(navigation.uri), navigation.headers, navigation.flags, &cancel,
                        DISPID_TOPFRAMENAVIGATION);
    if (!cancel) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 WebBrowserControl* self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE &&
        webkit_response_policy_decision_is_main_frame_main_resource(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
      return self->DecideTopFrameAnswer(decision);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    char const* uri = webkit_uri_request_get_uri(request);
    std::wstring headers = RefererHeader(request);
    bool const redirect = webkit_navigation_action_is_redirect(action);
    std::int32_t flags = webkit_navigation_action_is_user_gesture(action) ? kNavigateUserGesture : 0;
    flags |= HistoryFlag(action);
    if (self->m_hostLoad && redirect) flags |= kNavigateHostRedirect;
    // The host's own load is asked about once; a later navigation to the same address is the page's.
    if (!redirect && uri && !self->m_hostUri.empty() && self->m_hostUri == uri) {
      flags |= kNavigateHostLoad;
      self->m_hostUri.clear();
    }
    if ((flags & kNavigateUserGesture) && self->FollowsTopFrameLink(uri)) {
      flags |= kNavigateTopFrameLink;
      // WebKit names no referrer for an address that is not the web's (mailto:): the top document is it.
      if (headers.empty())
        if (char const* top = webkit_web_view_get_uri(view)) headers = L"Referer: " + FromUtf8(top) + L"\r\n";
    }
    Hold const hold(self);
    g_object_ref(decision);
    VARIANT_BOOL cancel = 0;
    self->FireBeforeNavigate2(FromUtf8(uri ? uri : ""), headers, flags, &cancel);
    // An address that no web view shows is the host's to hand on, never the view's to load.
    if (!cancel && uri && !webkit::IsWebAddress(uri)) {
      OutputDebugString(L"not for a web view, refused: " + FromUtf8(uri));
      cancel = -1;
    }
    // A new window's navigation is that window's; one in this view may be the top document's.
    if (!cancel && uri && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
      self->m_decided.Remember({uri, headers, flags});
    cancel ? webkit_policy_decision_ignore(decision) : webkit_policy_decision_use(decision);
    g_object_unref(decision);
    return TRUE;
  }

  // A click into the page gives it the keyboard, as it would in a browser window.
  static gboolean OnPress(GtkWidget* view, GdkEvent*, WebBrowserControl*) {
    if (!gtk_widget_has_focus(view)) gtk_widget_grab_focus(view);
    return FALSE;
  }

  // The page asks for full screen (after a click or a key) or leaves it, and the host hears of it. WebKit
  // makes the view's window full screen and tells the page once the window's state says so. A window
  // embedded in another program's (the game frame) is made full screen by its embedder, which the host
  // asks: its state follows, and the page learns of it with its new size. Already full screen, it is in
  // place at once.
  static gboolean OnEnterFullScreen(WebKitWebView* view, WebBrowserControl* self) {
    Hold const hold(self);
    self->m_pageFullScreen = true;
    self->FireFullScreen(true);
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GdkWindow* shown = window ? gtk_widget_get_window(window) : nullptr;
    bool const embedded = window && GTK_IS_PLUG(window);
    bool const fullScreen = shown && (gdk_window_get_state(shown) & GDK_WINDOW_STATE_FULLSCREEN);
    return embedded && !fullScreen;
  }
  static gboolean OnLeaveFullScreen(WebKitWebView*, WebBrowserControl* self) {
    Hold const hold(self);
    self->m_pageFullScreen = false;
    self->FireFullScreen(false);
    return FALSE;
  }

  // A new top-level document: sinks of the old one hear no more of its clicks.
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebBrowserControl* self) {
    if (event == WEBKIT_LOAD_COMMITTED) {
      ++self->m_generation;
      // The view's own address is the one loading from the load's start on: the document on show is the
      // one committed last.
      char const* uri = webkit_web_view_get_uri(view);
      self->m_shownUri = uri ? uri : "";
    }
    // The host's own load has its document (or failed): later redirects are the pages' own.
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) self->m_hostLoad = false;
  }

  static std::wstring StringProperty(JSCValue* object, char const* name) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::wstring text;
    if (jsc_value_is_string(value)) {
      char* utf8 = jsc_value_to_string(value);
      text = FromUtf8(utf8);
      g_free(utf8);
    }
    g_object_unref(value);
    return text;
  }

  static void OnClickScript(WebKitUserContentManager*, WebKitJavascriptResult* result, WebBrowserControl* self) {
    JSCValue* chain = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_array(chain)) return;
    std::vector<webkit::ElementRecord> records;
    JSCValue* length = jsc_value_object_get_property(chain, "length");
    auto const count = jsc_value_to_int32(length);
    g_object_unref(length);
    self->m_clickedLink.clear();
    for (std::int32_t i = 0; i < count && i < 4096; ++i) {
      JSCValue* element = jsc_value_object_get_property_at_index(chain, guint(i));
      JSCValue* href = jsc_value_object_get_property(element, "href");
      records.push_back({StringProperty(element, "tag"), StringProperty(element, "href"), jsc_value_is_string(href) != 0});
      g_object_unref(href);
      // The nearest link of the clicked element is where the click may lead.
      std::wstring const& tag = records.back().tag;
      if (self->m_clickedLink.empty() && (tag == L"A" || tag == L"AREA")) {
        self->m_clickedLink = ToUtf8(StringProperty(element, "url"));
        self->m_clickedAt = g_get_monotonic_time();
      }
      g_object_unref(element);
    }
    Hold const hold(self);
    self->FireClick(std::move(records));
  }

  void FireClick(std::vector<webkit::ElementRecord> records) {
    IHTMLEventObj* event = webkit::NewClickEvent(std::move(records));
    std::vector<IDispatch*> sinks;
    for (auto const& [cookie, entry] : m_documentSinks)
      if (entry.generation == m_generation) {
        entry.sink->AddRef();
        sinks.push_back(entry.sink);
      }
    for (IDispatch* sink : sinks) {
      VARIANT argument;
      argument.vt = VT_DISPATCH;
      argument.pdispVal = event;
      DISPPARAMS params{&argument, 1};
      sink->Invoke(DISPID_HTMLELEMENTEVENTS2_ONCLICK, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
      sink->Release();
    }
    event->Release();
  }

  // Pop-ups and new windows are never opened.
  // A page opens a window (a link with a target of its own, window.open after a click; WebKit's pop-up
  // rule stops a page that opens one on its own): a window of its own, in the same web session.
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction*, WebBrowserControl*) {
    return webkit::OpenPageWindow(view);
  }

  static void OnDocumentScript(WebKitUserContentManager*, WebKitJavascriptResult* result, WebBrowserControl* self) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    char* url = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    Hold const hold(self);
    self->FireDocumentComplete(FromUtf8(url ? url : ""));
    g_free(url);
  }

  IOleClientSite* m_site;
  IDispatch* m_sink = nullptr;
  struct DocumentSink {
    IDispatch* sink;
    std::uint32_t generation;
  };
  std::map<std::uint32_t, DocumentSink> m_documentSinks;
  std::uint32_t m_nextCookie = 0;
  std::uint32_t m_generation = 0;
  bool m_hostLoad = false;  // the host's Navigate has no document yet: a redirect now is of that load
  std::string m_hostUri;  // the address of the host's Navigate, until its navigation is asked about
  std::string m_shownUri;  // the top document's on show
  webkit::DecidedNavigations m_decided;
  std::string m_clickedLink;  // the link of the top document's latest click, until a navigation follows it
  gint64 m_clickedAt = 0;
  static constexpr gint64 kClickToNavigation = 2 * G_USEC_PER_SEC;
  bool m_pageFullScreen = false;
  bool m_pageEnded = false;  // the page's process ended on its own; the next load starts another
  bool m_focusedWhenHidden = false;
  GtkWidget* m_outer = nullptr;
  GtkWidget* m_view = nullptr;
  WebKitUserContentManager* m_content = nullptr;
  HWND m_outerHandle = 0;
  HWND m_viewHandle = 0;
};

WebDocument::WebDocument(WebBrowserControl* control, std::uint32_t generation)
    : m_control(control), m_generation(generation) {
  static_cast<IOleObject*>(m_control)->AddRef();
}
WebDocument::~WebDocument() { static_cast<IOleObject*>(m_control)->Release(); }

HRESULT WebDocument::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDispatch)
    *object = static_cast<IDispatch*>(this);
  else if (riid == IID_IConnectionPointContainer)
    *object = static_cast<IConnectionPointContainer*>(this);
  else if (riid == IID_IOleInPlaceActiveObject)
    return static_cast<IOleObject*>(m_control)->QueryInterface(riid, object);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT WebDocument::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (!(riid == DIID_HTMLDocumentEvents2)) return static_cast<HRESULT>(0x80040200u);
  *point = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

HRESULT WebDocument::Advise(IUnknown* sink, std::uint32_t* cookie) {
  IDispatch* dispatch = nullptr;
  if (!sink || !cookie || FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
    return E_FAIL;
  *cookie = m_control->AddDocumentSink(dispatch, m_generation);
  dispatch->Release();
  return S_OK;
}

HRESULT WebDocument::Unadvise(std::uint32_t cookie) { return m_control->RemoveDocumentSink(cookie) ? S_OK : E_FAIL; }

}  // namespace

HRESULT OleInitialize() { return IsWindowingReady() || InitWindowing() ? S_OK : E_FAIL; }

HRESULT OleCreate(CLSID const& clsid, REFIID riid, IOleClientSite* site, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(clsid == CLSID_WebBrowser)) return static_cast<HRESULT>(0x80040154u);  // class not registered
  if (!IsWindowingReady()) return E_FAIL;
  auto* control = new WebBrowserControl(site);
  HRESULT const result = static_cast<IOleObject*>(control)->QueryInterface(riid, object);
  static_cast<IOleObject*>(control)->Release();
  return result;
}

}  // namespace platform
