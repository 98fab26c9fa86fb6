// Hotkeys through the desktop portal (org.freedesktop.portal.GlobalShortcuts). The hotkeys registered in one
// turn of the main loop go to the portal together, in one session. Desktops read the shortcuts at different
// steps, so the list goes in CreateSession's options (Plasma 5.27 binds them there and nowhere else) and,
// when ListShortcuts then shows one without a trigger, in BindShortcuts (where the portal's documentation
// puts them). BindShortcuts is where a desktop asks the player, and Plasma 5.27 opens its settings page over
// the game there: an answer that declined or left a shortcut out is kept (ShortcutAnswers.h), and that
// shortcut is not asked for again at later starts.
// Every request answers with a Response signal on an object path that follows from our unique bus name and
// the handle token we choose, so the signal is subscribed before the call is made. Activated is broadcast for
// every session of every program; a press is matched by session and shortcut id, and taken only with the
// signal's own argument types from the portal's unique name (the present owner of
// org.freedesktop.portal.Desktop): any other client of the bus can send a signal of that name.
// The shortcut ids ("hotkey-<id>") and the session's token ("diduda_vx") are the same at every start: Plasma
// names the program's shortcut group after the token when the portal knows no application id, and desktops
// remember what the player allowed by shortcut id.
#include "HotkeyPortal.h"

#include <gio/gio.h>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../common/ShortcutAnswers.h"
#include "../internal/Keys.h"
#include "platform/Debug.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace platform::portal {
namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kSessionToken[] = "diduda_vx";
constexpr int kProbeTimeoutMs = 3000;
// How long the hotkeys wait for the portal before they take the fallback meanwhile.
constexpr guint kAnswerWaitSeconds = 5;

enum class State { Waiting, Bound, Refused };

struct Hotkey {
  HWND window;
  int id;
  UINT modifiers;
  UINT vk;
  std::string trigger;
  Fallback fallback;
  unsigned batch = 0;  // 0 until it is sent
  State state = State::Waiting;
  bool grabbed = false;  // the fallback holds it
};

struct Batch {
  unsigned serial;
  std::string token;    // the session's handle token
  std::string session;  // the session's handle once the portal made it
  guint waitTimer = 0;
};

// A request waiting for its Response.
using Answer = void (*)(unsigned batch, std::string const& failure, guint32 code, GVariant* results);
struct Request {
  unsigned batch;
  Answer answer;
  std::string path;
  guint subscription = 0;
};

std::vector<Hotkey> g_hotkeys;
std::vector<Batch> g_batches;
std::map<unsigned, Request> g_requests;
unsigned g_nextBatch = 1;
unsigned g_nextRequest = 1;
guint g_flushSource = 0;
GDBusConnection* g_bus = nullptr;
std::string g_portalOwner;  // the portal's unique bus name while it has one
int g_available = -1;
std::string g_unavailable;

void Say(std::string const& line) {
  OutputDebugString(FromUtf8(line));
}

std::string ShortcutId(int id) {
  return "hotkey-" + std::to_string(id);
}

std::string Head(Hotkey const& hotkey) {
  return "hotkey " + std::to_string(hotkey.id) + " \"" + hotkey.trigger + "\" ";
}

std::string Trigger(UINT modifiers, UINT vk) {
  std::string const key = gtk::KeyvalName(gtk::KeyvalFromVirtualKey(vk));
  if (key.empty()) return "";
  std::string trigger;
  if (modifiers & MOD_CONTROL) trigger += "CTRL+";
  if (modifiers & MOD_ALT) trigger += "ALT+";
  if (modifiers & MOD_SHIFT) trigger += "SHIFT+";
  if (modifiers & MOD_WIN) trigger += "LOGO+";
  return trigger + key;
}

Batch* FindBatch(unsigned serial) {
  auto const found =
      std::find_if(g_batches.begin(), g_batches.end(), [&](Batch const& b) { return b.serial == serial; });
  return found == g_batches.end() ? nullptr : &*found;
}

// The same token at every start; a second session of this process while the first is open (hotkeys added
// later) gets a numbered one, since a token names one session per connection.
std::string SessionToken() {
  for (unsigned n = 1;; ++n) {
    std::string const token = n == 1 ? kSessionToken : kSessionToken + std::string("_") + std::to_string(n);
    if (std::none_of(g_batches.begin(), g_batches.end(), [&](Batch const& b) { return b.token == token; }))
      return token;
  }
}

void EraseBatch(Batch* batch) {
  if (batch->waitTimer) g_source_remove(batch->waitTimer);
  g_batches.erase(g_batches.begin() + (batch - g_batches.data()));
}

void CloseSession(std::string const& session) {
  g_dbus_connection_call(g_bus, kPortal, session.c_str(), "org.freedesktop.portal.Session", "Close", nullptr,
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// Ends a batch whose hotkeys are all gone; a session still being made is closed once it exists.
void CloseIfUnused(unsigned serial) {
  if (std::any_of(g_hotkeys.begin(), g_hotkeys.end(), [&](Hotkey const& h) { return h.batch == serial; }))
    return;
  Batch* batch = FindBatch(serial);
  if (!batch || batch->session.empty()) return;
  CloseSession(batch->session);
  EraseBatch(batch);
}

void Grab(Hotkey& hotkey, std::string const& why) {
  if (!hotkey.grabbed)
    hotkey.grabbed = hotkey.fallback.grab(hotkey.window, hotkey.id, hotkey.modifiers, hotkey.vk, why);
}

void LetGo(Hotkey& hotkey) {
  if (hotkey.grabbed) hotkey.fallback.release(hotkey.window, hotkey.id);
  hotkey.grabbed = false;
}

enum class Then { Fallback, Nothing };

void Unbound(Hotkey& hotkey, std::string const& reason, Then then) {
  hotkey.state = State::Refused;
  Say(Head(hotkey) + "not bound by the desktop portal: " + reason);
  if (then == Then::Fallback)
    Grab(hotkey, "the desktop portal did not bind it");
  else
    LetGo(hotkey);
}

void Bound(Hotkey& hotkey, std::string const& shown) {
  hotkey.state = State::Bound;
  Say(Head(hotkey) + "bound through the desktop portal as \"" + shown + "\"" +
      (hotkey.grabbed ? " (its X key grab let go)" : ""));
  LetGo(hotkey);
}

template <typename Action>
void ForWaiting(unsigned serial, Action action) {
  for (Hotkey& hotkey : g_hotkeys)
    if (hotkey.batch == serial && hotkey.state == State::Waiting) action(hotkey);
}

void Refuse(unsigned serial, std::string const& reason, Then then) {
  ForWaiting(serial, [&](Hotkey& hotkey) { Unbound(hotkey, reason, then); });
}

gboolean OnAnswerLate(gpointer data) {
  unsigned const serial = GPOINTER_TO_UINT(data);
  if (Batch* batch = FindBatch(serial)) batch->waitTimer = 0;
  ForWaiting(serial, [](Hotkey& hotkey) {
    if (hotkey.grabbed) return;
    Say(Head(hotkey) + "not bound by the desktop portal yet: no answer in " +
        std::to_string(kAnswerWaitSeconds) + " s");
    Grab(hotkey, "the desktop portal has not answered");
  });
  return G_SOURCE_REMOVE;
}

void Unsubscribe(Request& request) {
  if (request.subscription) g_dbus_connection_signal_unsubscribe(g_bus, request.subscription);
  request.subscription = 0;
}

void Finish(unsigned number, std::string const& failure, guint32 code, GVariant* results) {
  auto const found = g_requests.find(number);
  if (found == g_requests.end()) return;
  Request request = found->second;
  Unsubscribe(found->second);
  g_requests.erase(found);
  request.answer(request.batch, failure, code, results);
}

// The bus delivers only the portal's own Response (the subscription names it as sender); its arguments are
// checked all the same, and an answer of another form is a failed request.
void OnResponse(GDBusConnection*, char const*, char const*, char const*, char const*, GVariant* parameters,
                gpointer number) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
    Finish(GPOINTER_TO_UINT(number), "the desktop portal answered with arguments of another form", 2, nullptr);
    return;
  }
  guint32 code = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  Finish(GPOINTER_TO_UINT(number), "", code, results);
  g_variant_unref(results);
}

guint SubscribeResponse(std::string const& path, unsigned number) {
  return g_dbus_connection_signal_subscribe(g_bus, kPortal, "org.freedesktop.portal.Request", "Response",
                                            path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse,
                                            GUINT_TO_POINTER(number), nullptr);
}

void OnCalled(GObject* source, GAsyncResult* result, gpointer data) {
  unsigned const number = GPOINTER_TO_UINT(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply) {
    g_dbus_error_strip_remote_error(error);
    std::string const message = error->message;
    g_error_free(error);
    Finish(number, "the desktop portal failed: " + message, 2, nullptr);
    return;
  }
  char const* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  auto const found = g_requests.find(number);
  // An older portal may put the request elsewhere than the token says: listen there instead.
  if (found != g_requests.end() && found->second.path != handle) {
    Unsubscribe(found->second);
    found->second.path = handle;
    found->second.subscription = SubscribeResponse(handle, number);
  }
  g_variant_unref(reply);
}

// Calls a portal method whose first answer is a request handle; `answer` gets the request's Response.
// `arguments` holds the leading arguments; `options` (a{sv}) goes last, with the handle token added here.
void Call(char const* method, GVariantBuilder* arguments, GVariantBuilder* options, unsigned batch,
          Answer answer) {
  unsigned const number = g_nextRequest++;
  std::string const token = "vx" + std::to_string(::getpid()) + "_" + std::to_string(number);
  std::string sender = g_dbus_connection_get_unique_name(g_bus) + 1;
  std::replace(sender.begin(), sender.end(), '.', '_');
  Request& request = g_requests[number] =
      Request{batch, answer, "/org/freedesktop/portal/desktop/request/" + sender + "/" + token};
  request.subscription = SubscribeResponse(request.path, number);
  g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add_value(arguments, g_variant_builder_end(options));
  g_dbus_connection_call(g_bus, kPortal, kPortalPath, kShortcuts, method, g_variant_builder_end(arguments),
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, OnCalled,
                         GUINT_TO_POINTER(number));
}

std::string ResponseFailure(guint32 code) {
  return code == 1 ? "the player declined the shortcuts" : "the desktop portal ended the request";
}

// The batch's shortcuts as the portal takes them: id, description and the key as the preferred trigger.
GVariant* ShortcutList(unsigned serial) {
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  for (Hotkey const& hotkey : g_hotkeys) {
    if (hotkey.batch != serial) continue;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    std::string const description = "Hotkey " + std::to_string(hotkey.id) + " (" + hotkey.trigger + ")";
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(description.c_str()));
    g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                          g_variant_new_string(hotkey.trigger.c_str()));
    g_variant_builder_add(&shortcuts, "(s@a{sv})", ShortcutId(hotkey.id).c_str(),
                          g_variant_builder_end(&properties));
  }
  return g_variant_builder_end(&shortcuts);
}

// The shortcuts of an answer (shortcut id -> the trigger the desktop shows, "" for none); nullopt when the
// answer has no list or an empty one.
std::optional<std::map<std::string, std::string>> GivenShortcuts(GVariant* results) {
  GVariant* shortcuts =
      results ? g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")) : nullptr;
  if (!shortcuts) return std::nullopt;
  std::map<std::string, std::string> given;
  GVariantIter iter;
  g_variant_iter_init(&iter, shortcuts);
  char const* id = nullptr;
  GVariant* properties = nullptr;
  while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
    char const* description = nullptr;
    given[id] = g_variant_lookup(properties, "trigger_description", "&s", &description) ? description : "";
    g_variant_unref(properties);
  }
  g_variant_unref(shortcuts);
  if (given.empty()) return std::nullopt;
  return given;
}

void OnBound(unsigned serial, std::string const& failure, guint32 code, GVariant* results) {
  if (!FindBatch(serial)) return;
  if (failure.empty() && code == 1) {
    ForWaiting(serial, [](Hotkey& hotkey) {
      shortcuts::KeepAnswer(ShortcutId(hotkey.id), shortcuts::Answer::Declined);
      Unbound(hotkey, ResponseFailure(1), Then::Nothing);
    });
  } else if (!failure.empty() || code != 0) {
    Refuse(serial, failure.empty() ? ResponseFailure(code) : failure, Then::Fallback);
  } else {
    auto const given = GivenShortcuts(results).value_or(std::map<std::string, std::string>{});
    ForWaiting(serial, [&](Hotkey& hotkey) {
      auto const found = given.find(ShortcutId(hotkey.id));
      if (found == given.end()) {
        shortcuts::KeepAnswer(ShortcutId(hotkey.id), shortcuts::Answer::LeftOut);
        Unbound(hotkey, "the desktop left it out", Then::Fallback);
      } else if (found->second.empty()) {
        Unbound(hotkey, "the desktop gave it no trigger", Then::Fallback);
      } else {
        Bound(hotkey, found->second);
      }
    });
  }
  CloseIfUnused(serial);
}

// What the session holds once it is made: the shortcuts that already have a trigger are bound; the others
// are asked for in BindShortcuts unless an earlier start asked for them and the desktop declined or left
// them out.
void OnListed(unsigned serial, std::string const& failure, guint32 code, GVariant* results) {
  Batch* batch = FindBatch(serial);
  if (!batch) return;
  if (failure.empty() && code == 0)
    if (auto const given = GivenShortcuts(results))
      ForWaiting(serial, [&](Hotkey& hotkey) {
        auto const found = given->find(ShortcutId(hotkey.id));
        if (found != given->end() && !found->second.empty()) Bound(hotkey, found->second);
      });
  bool ask = false;
  ForWaiting(serial, [&](Hotkey& hotkey) {
    switch (shortcuts::EarlierAnswer(ShortcutId(hotkey.id))) {
      case shortcuts::Answer::Declined:
        Unbound(hotkey, "the player declined the shortcuts at an earlier start", Then::Nothing);
        break;
      case shortcuts::Answer::LeftOut:
        Unbound(hotkey, "the desktop left it out at an earlier start", Then::Fallback);
        break;
      case shortcuts::Answer::None: ask = true; break;
    }
  });
  if (!ask) return;
  GVariantBuilder arguments, options;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_TUPLE);
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "o", batch->session.c_str());
  g_variant_builder_add_value(&arguments, ShortcutList(serial));
  g_variant_builder_add(&arguments, "s", "");
  Call("BindShortcuts", &arguments, &options, serial, OnBound);
}

void OnSessionCreated(unsigned serial, std::string const& failure, guint32 code, GVariant* results) {
  Batch* batch = FindBatch(serial);
  if (!batch) return;
  char const* session = nullptr;
  // The handle is a string in older portals and an object path in newer ones.
  GVariant* value =
      failure.empty() && code == 0 ? g_variant_lookup_value(results, "session_handle", nullptr) : nullptr;
  if (value && (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)))
    session = g_variant_get_string(value, nullptr);
  if (!session || !g_variant_is_object_path(session)) {
    if (value) g_variant_unref(value);
    Refuse(serial,
           !failure.empty() ? failure
           : code != 0      ? ResponseFailure(code)
                            : "the portal made no session",
           code == 1 && failure.empty() ? Then::Nothing : Then::Fallback);
    EraseBatch(batch);
    return;
  }
  batch->session = session;
  g_variant_unref(value);
  if (!std::any_of(g_hotkeys.begin(), g_hotkeys.end(), [&](Hotkey const& h) { return h.batch == serial; })) {
    CloseIfUnused(serial);
    return;
  }
  GVariantBuilder arguments, options;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_TUPLE);
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "o", batch->session.c_str());
  Call("ListShortcuts", &arguments, &options, serial, OnListed);
}

gboolean Flush(gpointer) {
  g_flushSource = 0;
  unsigned const serial = g_nextBatch;
  bool any = false;
  for (Hotkey& hotkey : g_hotkeys)
    if (!hotkey.batch) {
      hotkey.batch = serial;
      any = true;
    }
  if (!any) return G_SOURCE_REMOVE;
  ++g_nextBatch;
  std::string const token = SessionToken();
  guint const timer = g_timeout_add_seconds(kAnswerWaitSeconds, OnAnswerLate, GUINT_TO_POINTER(serial));
  g_batches.push_back(Batch{serial, token, "", timer});
  GVariantBuilder arguments, options;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_TUPLE);
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "shortcuts", ShortcutList(serial));
  Call("CreateSession", &arguments, &options, serial, OnSessionCreated);
  return G_SOURCE_REMOVE;
}

void OnActivated(GDBusConnection*, char const* sender, char const*, char const*, char const*,
                 GVariant* parameters, gpointer) {
  if (!sender || g_portalOwner.empty() || sender != g_portalOwner) return;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
  char const* session = nullptr;
  char const* id = nullptr;
  g_variant_get(parameters, "(&o&st@a{sv})", &session, &id, nullptr, nullptr);
  for (Hotkey const& hotkey : g_hotkeys) {
    Batch const* batch = hotkey.batch ? FindBatch(hotkey.batch) : nullptr;
    if (!batch || hotkey.state != State::Bound || batch->session != session || ShortcutId(hotkey.id) != id)
      continue;
    if (CWnd* window = CWnd::FromHandle(hotkey.window))
      window->PostMessage(WM_HOTKEY, WPARAM(hotkey.id), MakeLParam(hotkey.modifiers, hotkey.vk));
    return;
  }
}

void OnPortalOwner(GDBusConnection*, char const*, char const* owner, gpointer) {
  g_portalOwner = owner;
}

void OnPortalGone(GDBusConnection*, char const*, gpointer) {
  g_portalOwner.clear();
}

void OnBusClosed(GDBusConnection*, gboolean, GError*, gpointer) {
  Say("the session bus closed: hotkeys bound through the desktop portal no longer arrive");
  for (Hotkey& hotkey : g_hotkeys) {
    hotkey.state = State::Refused;
    Grab(hotkey, "the session bus closed");
  }
}

std::vector<Hotkey>::iterator Find(HWND window, int id) {
  return std::find_if(g_hotkeys.begin(), g_hotkeys.end(),
                      [&](Hotkey const& h) { return h.window == window && h.id == id; });
}

void Erase(std::vector<Hotkey>::iterator hotkey) {
  unsigned const serial = hotkey->batch;
  g_hotkeys.erase(hotkey);
  if (serial) CloseIfUnused(serial);
}

}  // namespace

bool HasGlobalShortcuts(std::string* why) {
  if (g_available < 0) {
    GError* error = nullptr;
    g_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!g_bus) {
      g_unavailable = std::string("no session bus: ") + error->message;
      g_error_free(error);
    } else {
      // The shared connection would end the program when the bus goes away.
      g_dbus_connection_set_exit_on_close(g_bus, FALSE);
      GVariant* reply =
          g_dbus_connection_call_sync(g_bus, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                                      g_variant_new("(ss)", kShortcuts, "version"), G_VARIANT_TYPE("(v)"),
                                      G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr, &error);
      if (!reply) {
        g_dbus_error_strip_remote_error(error);
        g_unavailable = std::string("the desktop portal offers no GlobalShortcuts (") + error->message + ")";
        g_error_free(error);
      } else {
        g_variant_unref(reply);
        // The owner is known before the first press can come: a shortcut is bound only after the portal's
        // answers, which the main loop delivers after the name watch's first report.
        g_bus_watch_name_on_connection(g_bus, kPortal, G_BUS_NAME_WATCHER_FLAGS_NONE, OnPortalOwner,
                                       OnPortalGone, nullptr, nullptr);
        g_dbus_connection_signal_subscribe(g_bus, kPortal, kShortcuts, "Activated", kPortalPath, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, OnActivated, nullptr, nullptr);
        g_signal_connect(g_bus, "closed", G_CALLBACK(OnBusClosed), nullptr);
      }
    }
    g_available = g_unavailable.empty() ? 1 : 0;
  }
  if (why) *why = g_unavailable;
  return g_available == 1;
}

bool Register(HWND window, int id, UINT modifiers, UINT vk, Fallback fallback, Error* error) {
  if (!window) return Fail(error, 0, "the window has no handle");
  if (Find(window, id) != g_hotkeys.end())
    return Fail(error, 0, "the window already holds hotkey id " + std::to_string(id));
  std::string const trigger = Trigger(modifiers, vk);
  if (trigger.empty()) return Fail(error, 0, "virtual key " + std::to_string(vk) + " has no key name");
  if (std::any_of(g_hotkeys.begin(), g_hotkeys.end(), [&](Hotkey const& h) { return h.trigger == trigger; }))
    return Fail(error, 0, "the key combination is already a hotkey of this program");
  if (!HasGlobalShortcuts()) return Fail(error, 0, g_unavailable);
  g_hotkeys.push_back(Hotkey{window, id, modifiers, vk, trigger, fallback});
  if (!g_flushSource) g_flushSource = g_idle_add(Flush, nullptr);
  return true;
}

bool Unregister(HWND window, int id) {
  auto const found = window ? Find(window, id) : g_hotkeys.end();
  if (found == g_hotkeys.end()) return false;
  Erase(found);
  return true;
}

void DropWindow(HWND window) {
  for (auto found = g_hotkeys.begin();
       (found = std::find_if(g_hotkeys.begin(), g_hotkeys.end(),
                             [&](Hotkey const& h) { return h.window == window; })) != g_hotkeys.end();)
    Erase(found);
}

}  // namespace platform::portal
