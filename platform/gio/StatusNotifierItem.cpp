// A StatusNotifierItem (org.kde.StatusNotifierItem at /StatusNotifierItem) and its menu
// (com.canonical.dbusmenu at /MenuBar) on a well-known name of its own, registered with the watcher
// (org.kde.StatusNotifierWatcher) whenever one is on the bus. The bus may be missing or go away at any time:
// the item then says it is not held, and the process never ends with the connection.
#include "StatusNotifierItem.h"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/Debug.h"
#include "platform/Text.h"

namespace platform::gio {
namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";

constexpr char kInterfaces[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
    <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
  </interface>
</node>)xml";

// Parsed on first use and kept for the life of the process; Connect takes interfaces[0] as the
// item and interfaces[1] as the menu, so the order of the interfaces in kInterfaces matters.
GDBusNodeInfo* Interfaces() {
  static GDBusNodeInfo* const info = g_dbus_node_info_new_for_xml(kInterfaces, nullptr);
  return info;
}

// Every async callback checks this before it touches its Impl: the destructor cancels
// m_cancellable, so a cancelled call may arrive after the Impl is gone.
bool Cancelled(GError* error) {
  return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

void Say(std::string const& line) {
  OutputDebugString(FromUtf8("tray: " + line));
}

// Numbers the items of this process so that each gets its own bus name: the first item of process
// 4242 takes org.kde.StatusNotifierItem-4242-1 and the second -4242-2.
std::atomic<int> g_itemCount{0};

}  // namespace

class StatusNotifierItem::Impl {
 public:
  // Nothing touches the bus until Start is called; until a callback calls SetHeld, the item is
  // neither held nor decided.
  Impl(Look look, Handlers handlers) : m_look(std::move(look)), m_handlers(std::move(handlers)) {}

  // Cancels first, so pending bus, registration and host calls come back as cancelled and leave
  // this alone. Then Disconnect releases the name, the watches and the exported objects.
  ~Impl() {
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    Disconnect();
  }

  void Start() { g_bus_get(G_BUS_TYPE_SESSION, m_cancellable, &Impl::OnBus, this); }

  // Compares only id, text and enabled. Only a real change bumps m_revision and sends
  // LayoutUpdated, which makes hosts fetch the layout again. An owner that passes the same list on
  // every right click therefore makes AboutToShowRoot answer false.
  void SetMenu(std::vector<MenuItem> items) {
    bool const same =
        items.size() == m_items.size() &&
        std::equal(items.begin(), items.end(), m_items.begin(),
                   [](auto const& a, auto const& b) {
                     return a.id == b.id && a.text == b.text && a.enabled == b.enabled;
                   });
    if (same) return;
    m_items = std::move(items);
    ++m_revision;
    Emit(kMenuPath, "com.canonical.dbusmenu", "LayoutUpdated", g_variant_new("(ui)", m_revision, 0));
  }

  // The title appears in both the Title property and the ToolTip property, so hosts are told to
  // reread both.
  void SetTitle(std::string const& title) {
    if (title == m_look.title) return;
    m_look.title = title;
    Emit(kItemPath, "org.kde.StatusNotifierItem", "NewTitle", g_variant_new("()"));
    Emit(kItemPath, "org.kde.StatusNotifierItem", "NewToolTip", g_variant_new("()"));
  }

  bool IsHeld() const { return m_held; }

 private:
  // The bus connection and everything that lives on it.
  static void OnBus(GObject*, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &error);
    // Checked before data is cast, since a cancelled call may outlive the Impl.
    if (Cancelled(error)) {
      g_error_free(error);
      return;
    }
    auto* self = static_cast<Impl*>(data);
    // With no bus, the item is decided as not held, so the owner's held handler runs once with
    // false.
    if (!connection) {
      Say(std::string("no session bus: ") + (error ? error->message : "?"));
      g_clear_error(&error);
      self->SetHeld(false);
      return;
    }
    self->Connect(connection);
  }

  // Connect runs in this order: watch for the bus closing, export the item and menu objects, own a
  // bus name, then watch for the watcher and subscribe to its host signals. The objects are
  // exported before the name is requested, so a watcher that reacts to the name finds the
  // properties already there. The menu is exported only if the item was, and a failure of either
  // undoes everything through Disconnect.
  void Connect(GDBusConnection* connection) {
    m_connection = connection;
    // A bus that goes away must not take the program with it.
    g_dbus_connection_set_exit_on_close(m_connection, FALSE);
    m_closedHandler = g_signal_connect(m_connection, "closed", G_CALLBACK(&Impl::OnClosed), this);
    // A connection that closed before the handler was connected would never fire it, so OnClosed
    // is run here by hand.
    if (g_dbus_connection_is_closed(m_connection)) return OnClosed(m_connection, TRUE, nullptr, this);
    // Static because GDBus keeps pointers to the vtables for as long as the objects stay
    // registered.
    static GDBusInterfaceVTable const itemTable{&Impl::OnItemCall, &Impl::OnItemProperty, nullptr, {}};
    static GDBusInterfaceVTable const menuTable{&Impl::OnMenuCall, &Impl::OnMenuProperty, nullptr, {}};
    GError* error = nullptr;
    m_itemObject = g_dbus_connection_register_object(m_connection, kItemPath, Interfaces()->interfaces[0],
                                                     &itemTable, this, nullptr, &error);
    if (m_itemObject)
      m_menuObject = g_dbus_connection_register_object(m_connection, kMenuPath, Interfaces()->interfaces[1],
                                                       &menuTable, this, nullptr, &error);
    if (!m_itemObject || !m_menuObject) {
      Say(std::string("the item could not be exported: ") + (error ? error->message : "?"));
      g_clear_error(&error);
      Disconnect();
      return SetHeld(false);
    }
    // ++g_itemCount runs before the name is built, so numbering starts at 1.
    m_busName =
        "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++g_itemCount);
    // DO_NOT_QUEUE makes a name held by another client end in OnNameLost at once instead of
    // waiting in line for it.
    m_nameOwner =
        g_bus_own_name_on_connection(m_connection, m_busName.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                     &Impl::OnNameAcquired, &Impl::OnNameLost, this, nullptr);
    // The watch reports the watcher's current state as its first event, so a watcher already on
    // the bus leads straight to OnWatcherAppeared.
    m_watcher =
        g_bus_watch_name_on_connection(m_connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       &Impl::OnWatcherAppeared, &Impl::OnWatcherVanished, this, nullptr);
    // A host that comes or goes (StatusNotifierHostRegistered, ...Unregistered) decides whether the item
    // shows.
    m_hostSignals = g_dbus_connection_signal_subscribe(m_connection, kWatcherName, kWatcherName, nullptr,
                                                       kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                       &Impl::OnWatcherSignal, this, nullptr);
  }

  // Works on a connection that is only partly set up. Every id is zeroed, so a second call
  // (OnClosed first, then the destructor) does nothing. The name ids are released even without a
  // connection. g_clear_object drops the reference that g_bus_get_finish gave.
  void Disconnect() {
    if (m_watcher) g_bus_unwatch_name(m_watcher);
    if (m_nameOwner) g_bus_unown_name(m_nameOwner);
    m_watcher = m_nameOwner = 0;
    if (!m_connection) return;
    if (m_hostSignals) g_dbus_connection_signal_unsubscribe(m_connection, m_hostSignals);
    m_hostSignals = 0;
    if (m_itemObject) g_dbus_connection_unregister_object(m_connection, m_itemObject);
    if (m_menuObject) g_dbus_connection_unregister_object(m_connection, m_menuObject);
    m_itemObject = m_menuObject = 0;
    if (m_closedHandler) g_signal_handler_disconnect(m_connection, m_closedHandler);
    m_closedHandler = 0;
    g_clear_object(&m_connection);
  }

  static void OnClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    Say("the session bus went away");
    self->Disconnect();
    // Clearing these flags together with m_connection keeps Register and CheckHost from calling
    // out until a new connection exists, which this class never makes by itself.
    self->m_watcherPresent = self->m_nameOwned = self->m_registered = false;
    self->SetHeld(false);
  }

  static void OnNameAcquired(GDBusConnection*, char const*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->m_nameOwned = true;
    self->Register();
  }

  // The log line is written only when a connection is passed; either way, losing the name also
  // loses the registration.
  static void OnNameLost(GDBusConnection* connection, char const* name, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (connection) Say(std::string("the bus name ") + name + " is not ours");
    self->m_nameOwned = self->m_registered = false;
    self->SetHeld(false);
  }

  static void OnWatcherAppeared(GDBusConnection*, char const*, char const*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->m_watcherPresent = true;
    self->Register();
  }

  static void OnWatcherVanished(GDBusConnection*, char const*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // The watch's first report for a missing watcher is silent; only one that was present and went
    // away is logged.
    if (self->m_watcherPresent) Say("the StatusNotifier watcher went away");
    self->m_watcherPresent = self->m_registered = false;
    self->SetHeld(false);
  }

  // Registers with the watcher once both the watcher and our own name are on the bus; a watcher that
  // appears again (a panel restarted) gets the item again. The item goes by the connection's unique name:
  // GNOME's AppIndicator extension (Debian 12's) watches an item registered by a well-known name through a
  // second name watch, whose first report can arrive after the item's properties were read; it then clears
  // them, fails reading them again and drops the icon, now and then, seconds after showing it. Every watcher
  // takes a unique name as it takes a well-known one.
  void Register() {
    // Both OnNameAcquired and OnWatcherAppeared call here, in either order; only the second of
    // them goes past this check.
    if (!m_watcherPresent || !m_nameOwned || !m_connection) return;
    g_dbus_connection_call(m_connection, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", g_dbus_connection_get_unique_name(m_connection)), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, m_cancellable, &Impl::OnRegistered, this);
  }

  static void OnRegistered(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (Cancelled(error)) {
      g_error_free(error);
      return;
    }
    auto* self = static_cast<Impl*>(data);
    if (!reply) {
      Say(std::string("the StatusNotifier watcher refused the item: ") + (error ? error->message : "?"));
      g_clear_error(&error);
      return self->SetHeld(false);
    }
    g_variant_unref(reply);
    // The watcher may have gone while the answer was on its way.
    if (!self->m_watcherPresent) return;
    Say("StatusNotifier item " + self->m_busName + " registered");
    self->m_registered = true;
    self->CheckHost();
  }

  // A watcher without a host (a desktop's service running where no panel shows items) holds the item
  // but shows nothing: the item counts as held only while the watcher says a host is registered.
  void CheckHost() {
    // Runs after each successful registration and on each host signal, but only while registered.
    if (!m_registered || !m_connection) return;
    g_dbus_connection_call(m_connection, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, m_cancellable,
                           &Impl::OnHostAnswer, this);
  }

  static void OnHostAnswer(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (Cancelled(error)) {
      g_error_free(error);
      return;
    }
    auto* self = static_cast<Impl*>(data);
    // A watcher that does not say is taken at its word that it shows the item.
    bool shown = true;
    if (reply) {
      GVariant* value = nullptr;
      g_variant_get(reply, "(v)", &value);
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) shown = g_variant_get_boolean(value);
      g_variant_unref(value);
      g_variant_unref(reply);
    }
    g_clear_error(&error);
    // Registration may have been dropped while this answer was on its way; the answer is then
    // stale.
    if (!self->m_registered) return;
    // Logged only when the item was held, or on the first decision, so repeated host signals with
    // no host log once.
    if (!shown && (self->m_held || !self->m_decided)) Say("no StatusNotifier host shows the item");
    self->SetHeld(shown);
  }

  // The subscription takes every signal of the watcher interface; only host registration changes
  // lead to a new check, and the others (items registered by other programs) are ignored.
  static void OnWatcherSignal(GDBusConnection*, char const*, char const*, char const*, char const* signal,
                              GVariant*, gpointer data) {
    std::string_view const name = signal;
    if (name == "StatusNotifierHostRegistered" || name == "StatusNotifierHostUnregistered")
      static_cast<Impl*>(data)->CheckHost();
  }

  // The first call always reaches the handler, even with false. For example, a first
  // SetHeld(false) calls held(false) because nothing was decided yet; a second SetHeld(false)
  // calls nothing.
  void SetHeld(bool held) {
    bool const changed = held != m_held || !m_decided;
    m_held = held;
    m_decided = true;
    if (changed && m_handlers.held) m_handlers.held(held);
  }

  void Emit(char const* path, char const* interface, char const* signal, GVariant* parameters) {
    // Sinking the floating value first means it is freed here in every case, including when there
    // is no open connection to send it on.
    g_variant_ref_sink(parameters);
    if (m_connection && !g_dbus_connection_is_closed(m_connection))
      g_dbus_connection_emit_signal(m_connection, nullptr, path, interface, signal, parameters, nullptr);
    g_variant_unref(parameters);
  }

  // The item.
  GVariant* Pixmaps() const {
    // Each pixmap goes out with its width, height and bytes exactly as stored in m_look; no pixel
    // conversion is done here.
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    for (NetworkPixmap const& pixmap : m_look.pixmaps)
      g_variant_builder_add(
          &pixmaps, "(ii@ay)", pixmap.width, pixmap.height,
          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1));
    return g_variant_builder_end(&pixmaps);
  }

  static GVariant* OnItemProperty(GDBusConnection*, char const*, char const*, char const*, char const* name,
                                  GError** error, gpointer data) {
    auto const* self = static_cast<Impl const*>(data);
    std::string_view const property = name;
    // Category, Status and WindowId are fixed; only Title changes after construction.
    if (property == "Category") return g_variant_new_string("ApplicationStatus");
    if (property == "Id") return g_variant_new_string(self->m_look.id.c_str());
    if (property == "Title") return g_variant_new_string(self->m_look.title.c_str());
    if (property == "Status") return g_variant_new_string("Active");
    if (property == "WindowId") return g_variant_new_int32(0);
    if (property == "IconName") return g_variant_new_string(self->m_look.iconName.c_str());
    if (property == "IconPixmap") return self->Pixmaps();
    // The tuple is icon name, icon pixmaps, title and description, so hosts show the current title
    // with no icon and no text below it.
    if (property == "ToolTip")
      return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                           self->m_look.title.c_str(), "");
    if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (property == "Menu") return g_variant_new_object_path(kMenuPath);
    if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap")
      return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
    if (property == "IconThemePath" || property == "OverlayIconName" || property == "AttentionIconName" ||
        property == "AttentionMovieName")
      return g_variant_new_string("");
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
  }

  static void OnItemCall(GDBusConnection*, char const*, char const*, char const*, char const* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::string_view const name = method;
    // Answered first: the owner's handler may run a modal loop (a message box) before it returns.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // A host hands over the token of the click before it calls Activate, for the window that click shows.
    if (name == "ProvideXdgActivationToken") {
      char const* token = nullptr;
      g_variant_get(parameters, "(&s)", &token);
      if (self->m_handlers.activationToken) self->m_handlers.activationToken(token);
    } else if (name == "Activate") {
      // A host's activation reaches the owner as a left button press with hostMenu false.
      self->Mouse(WM_LBUTTONDOWN, false);
    } else if (name == "ContextMenu") {
      // A host that shows no D-Bus menu asks the program to open its own.
      self->Mouse(WM_RBUTTONUP, false);
    }
  }

  // hostMenu is true only when AboutToShowRoot calls this, that is while the host is about to show
  // the D-Bus menu.
  void Mouse(UINT message, bool hostMenu) {
    if (m_handlers.mouse) m_handlers.mouse(message, hostMenu);
  }

  // The menu: the root (id 0) and one standard item per entry, ids 1, 2, ... in order.
  static bool Wanted(GVariant* names, char const* name) {
    // A missing or empty list of names means every property is wanted.
    if (!names || g_variant_n_children(names) == 0) return true;
    for (std::size_t i = 0, n = g_variant_n_children(names); i < n; ++i) {
      char const* wanted = nullptr;
      g_variant_get_child(names, i, "&s", &wanted);
      if (g_strcmp0(wanted, name) == 0) return true;
    }
    return false;
  }

  // Id 0 is the root and ids 1 to size are the items: with three items, 0 to 3 are known while -1
  // and 4 are not.
  bool Known(int id) const { return id >= 0 && std::size_t(id) <= m_items.size(); }

  GVariant* Properties(int id, GVariant* names) const {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    auto const add = [&](char const* name, GVariant* value) {
      if (Wanted(names, name))
        g_variant_builder_add(&properties, "{sv}", name, value);
      else
        g_variant_unref(g_variant_ref_sink(value));
    };
    if (id == 0) {
      add("children-display", g_variant_new_string("submenu"));
    } else {
      add("type", g_variant_new_string("standard"));
      // Menu id n is m_items[n - 1], following the order SetMenu was given.
      MenuItem const& item = m_items[std::size_t(id) - 1];
      add("label", g_variant_new_string(DbusMenuLabel(item.text).c_str()));
      add("enabled", g_variant_new_boolean(item.enabled));
      add("visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&properties);
  }

  GVariant* Layout(int id, int depth, GVariant* names) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Only the root has children. A depth of 0 returns the root alone, while -1 or any positive
    // depth adds every item, each with an empty child list.
    if (id == 0 && depth != 0)
      for (std::size_t i = 1; i <= m_items.size(); ++i)
        g_variant_builder_add(&children, "v", Layout(int(i), depth - 1, names));
    return g_variant_new("(i@a{sv}@av)", id, Properties(id, names), g_variant_builder_end(&children));
  }

  // Runs the owner's right click while the host opens the menu: the owner's own menu call lands in
  // SetMenu. True when the items changed.
  bool AboutToShowRoot() {
    // The owner's right click handler may call SetMenu inside this call; a revision that moved
    // shows that the items changed.
    guint const before = m_revision;
    Mouse(WM_RBUTTONUP, true);
    return m_revision != before;
  }

  // The menu's methods, by name.
  static void OnMenuCall(GDBusConnection*, char const*, char const*, char const*, char const* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    using Handler = void (Impl::*)(GVariant*, GDBusMethodInvocation*);
    struct Method {
      std::string_view name;
      Handler handler;
    };
    static constexpr Method kMethods[] = {
        {"GetLayout", &Impl::GetLayout},
        {"GetGroupProperties", &Impl::GetGroupProperties},
        {"GetProperty", &Impl::GetProperty},
        {"Event", &Impl::Event},
        {"EventGroup", &Impl::EventGroup},
        {"AboutToShow", &Impl::AboutToShow},
        {"AboutToShowGroup", &Impl::AboutToShowGroup},
    };
    auto* self = static_cast<Impl*>(data);
    // Handlers are found by name in kMethods; a method not listed there is answered with
    // UnknownMethod.
    for (Method const& known : kMethods)
      if (known.name == method) return (self->*known.handler)(parameters, invocation);
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "no method %s", method);
  }

  static void NoMenuItem(GDBusMethodInvocation* invocation, int id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "no menu item %d", id);
  }

  // @as hands over a new reference to names, which is dropped after the answer is built.
  void GetLayout(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 parent = 0, depth = -1;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    if (Known(parent))
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(u@(ia{sv}av))", m_revision, Layout(parent, depth, names)));
    else
      NoMenuItem(invocation, parent);
    g_variant_unref(names);
  }

  void GetGroupProperties(GVariant* parameters, GDBusMethodInvocation* invocation) {
    GVariant* ids = nullptr;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(@ai@as)", &ids, &names);
    GVariantBuilder result;
    g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
    std::size_t const count = g_variant_n_children(ids);
    // An empty id list means all items, root included: with two items the answer covers ids 0, 1
    // and 2. Unknown ids in a given list are skipped without an error.
    for (std::size_t i = 0; i < (count ? count : m_items.size() + 1); ++i) {
      gint32 id = gint32(i);
      if (count) g_variant_get_child(ids, i, "i", &id);
      if (Known(id)) g_variant_builder_add(&result, "(i@a{sv})", id, Properties(id, names));
    }
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&result)));
    g_variant_unref(ids);
    g_variant_unref(names);
  }

  void GetProperty(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 id = 0;
    char const* property = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &property);
    // The whole property dictionary of the item is built and one value is looked up in it. A
    // property the item lacks is answered with the same error as an unknown id.
    GVariant* properties = Known(id) ? Properties(id, nullptr) : nullptr;
    GVariant* value = properties ? g_variant_lookup_value(properties, property, nullptr) : nullptr;
    if (value)
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    else
      NoMenuItem(invocation, id);
    if (value) g_variant_unref(value);
    // The dictionary is still floating from g_variant_builder_end, so it is sunk before being
    // dropped.
    if (properties) g_variant_unref(g_variant_ref_sink(properties));
  }

  void Event(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 id = 0;
    char const* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    // Copied while parameters are sure to be alive: returning the value hands over the invocation,
    // and OnEvent runs after that.
    std::string const what = event;
    if (!Known(id)) return NoMenuItem(invocation, id);
    // Answered before the command runs, as for item calls, since the owner's command may not
    // return for some time.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    OnEvent(id, what);
  }

  void EventGroup(GVariant* parameters, GDBusMethodInvocation* invocation) {
    GVariantIter* events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    // Event names are copied into strings before the reply is sent. Events for unknown ids go back
    // in the error list, and the known ones run only after the reply has gone out.
    std::vector<std::pair<int, std::string>> clicks;
    gint32 id = 0;
    char const* event = nullptr;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr))
      if (Known(id))
        clicks.emplace_back(id, event);
      else
        g_variant_builder_add(&errors, "i", id);
    g_variant_iter_free(events);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
    for (auto const& [clicked, what] : clicks) OnEvent(clicked, what);
  }

  void AboutToShow(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 id = 0;
    g_variant_get(parameters, "(i)", &id);
    if (!Known(id)) return NoMenuItem(invocation, id);
    // Only the root runs the owner's right click; other known ids always answer false.
    bool const changed = id == 0 && AboutToShowRoot();
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", changed));
  }

  void AboutToShowGroup(GVariant* parameters, GDBusMethodInvocation* invocation) {
    GVariant* ids = nullptr;
    g_variant_get(parameters, "(@ai)", &ids);
    GVariantBuilder updates, errors;
    g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    for (std::size_t i = 0, n = g_variant_n_children(ids); i < n; ++i) {
      gint32 id = 0;
      g_variant_get_child(ids, i, "i", &id);
      if (!Known(id))
        g_variant_builder_add(&errors, "i", id);
      else if (id == 0 && AboutToShowRoot())
        g_variant_builder_add(&updates, "i", id);
    }
    g_variant_unref(ids);
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(@ai@ai)", g_variant_builder_end(&updates), g_variant_builder_end(&errors)));
  }

  // A host may still send a click for an item it showed before the item was disabled.
  void OnEvent(int id, std::string const& event) {
    // Only clicks on a known, enabled item other than the root go through. The handler gets the
    // MenuItem's own id, not its position in the menu.
    if (event != "clicked" || id == 0 || !Known(id) || !m_items[std::size_t(id) - 1].enabled) return;
    if (m_handlers.command) m_handlers.command(m_items[std::size_t(id) - 1].id);
  }

  static GVariant* OnMenuProperty(GDBusConnection*, char const*, char const*, char const*, char const* name,
                                  GError** error, gpointer) {
    std::string_view const property = name;
    // The menu reports version 3 of the dbusmenu interface, a fixed left-to-right direction, a
    // normal status and no icon theme paths.
    if (property == "Version") return g_variant_new_uint32(3);
    if (property == "TextDirection") return g_variant_new_string("ltr");
    if (property == "Status") return g_variant_new_string("normal");
    if (property == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
  }

  // Only the title changes; the id, icon name and pixmaps keep the values given at construction.
  Look m_look;  // only the title changes
  Handlers const m_handlers;
  std::vector<MenuItem> m_items;
  // Starts at 1 and is bumped only by SetMenu; GetLayout reports it, and hosts compare it with the
  // revision in LayoutUpdated.
  guint m_revision = 1;
  GCancellable* m_cancellable = g_cancellable_new();
  GDBusConnection* m_connection = nullptr;
  gulong m_closedHandler = 0;
  guint m_itemObject = 0;
  guint m_menuObject = 0;
  guint m_nameOwner = 0;
  guint m_watcher = 0;
  std::string m_busName;
  guint m_hostSignals = 0;
  // m_watcherPresent, m_nameOwned and m_registered track the steps toward registration; m_held and
  // m_decided drive SetHeld's reporting.
  bool m_watcherPresent = false;
  bool m_registered = false;
  bool m_nameOwned = false;
  bool m_held = false;
  // False until the first SetHeld, so the first answer is reported even when it matches the
  // initial m_held of false.
  bool m_decided = false;
};

StatusNotifierItem::StatusNotifierItem(Look look, Handlers handlers)
    : m_impl(std::make_unique<Impl>(std::move(look), std::move(handlers))) {}
// Defined here, where Impl is a complete type, so the unique_ptr can destroy it.
StatusNotifierItem::~StatusNotifierItem() = default;

void StatusNotifierItem::Start() {
  m_impl->Start();
}
void StatusNotifierItem::SetTitle(std::string const& title) { m_impl->SetTitle(title); }

void StatusNotifierItem::SetMenu(std::vector<MenuItem> items) {
  m_impl->SetMenu(std::move(items));
}
bool StatusNotifierItem::IsHeld() const {
  return m_impl->IsHeld();
}

}  // namespace platform::gio
