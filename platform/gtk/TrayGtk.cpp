// The tray icon: a StatusNotifierItem while a StatusNotifier watcher holds it, otherwise a GtkStatusIcon,
// which lives in an XEmbed system tray. Both feed the owner the same callback messages.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "../gio/StatusNotifierItem.h"
#include "Activation.h"
#include "platform/Debug.h"
#include "platform/Resource.h"
#include "platform/Text.h"
#include "platform/Tray.h"

// GtkStatusIcon is deprecated in GTK 3; the bracket silences those warnings down to the end of the
// file.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace platform {
namespace {

// While a StatusNotifier host opens the item's menu, the owner's answer to the right click lands here
// instead of opening a menu of our own.
struct MenuCapture {
  // The owner whose callback is running for a host's menu, and the item that receives that menu.
  HWND owner = 0;
  gio::StatusNotifierItem* item = nullptr;
};
// Set only while OnItemMouse handles a host's menu click; it is empty otherwise.
MenuCapture g_menuCapture;

// How long the XEmbed icon waits for the StatusNotifier watcher's answer before it shows anyway.
constexpr guint kWatcherAnswerMs = 1500;

GdkPixbuf* LoadIconPicture(int iconId, int size) {
  // Resources are named "<id>-<size>": icon 7 at 32 pixels is ICON/7-32.
  auto const bytes = FindResource("ICON", std::to_string(iconId) + "-" + std::to_string(size));
  if (!bytes) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(bytes->data()), bytes->size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr))
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  // The loader owns its pixbuf; this reference keeps the pixbuf alive past the loader's unref, for
  // the caller to drop.
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

std::vector<NetworkPixmap> IconPixmaps(int iconId) {
  std::vector<NetworkPixmap> pixmaps;
  for (int size : {16, 24, 32, 48, 64}) {
    GdkPixbuf* pixbuf = LoadIconPicture(iconId, size);
    if (!pixbuf) continue;
    // Missing sizes are skipped, as are pictures that are not 8-bit RGB, so the list may be empty.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
        gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB)
      pixmaps.push_back(PixmapFromRgba(gdk_pixbuf_read_pixels(pixbuf), gdk_pixbuf_get_width(pixbuf),
                                       gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_rowstride(pixbuf),
                                       gdk_pixbuf_get_n_channels(pixbuf)));
    g_object_unref(pixbuf);
  }
  return pixmaps;
}

// Whether an XEmbed system tray runs: a tray owns the screen's tray selection (freedesktop's system tray
// protocol).
bool HasXEmbedTray() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  // Screen 0 gives _NET_SYSTEM_TRAY_S0; the selection has an owner only while a tray runs.
  std::string const selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(xdisplay));
  return XGetSelectionOwner(xdisplay, XInternAtom(xdisplay, selection.c_str(), False)) != None;
}

// The picture's name in the icon theme: the package installs icon N as "diduda-vx-N"; a copy of the program
// without it names none, so hosts that prefer a name to the pixels show the pixels, never another picture.
std::string IconThemeName(int iconId) {
  std::string const name = VX_DESKTOP_NAME "-" + std::to_string(iconId);
  // Icon 7 gives VX_DESKTOP_NAME followed by "-7"; the name is empty when the theme lacks it.
  return gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name.c_str()) ? name : "";
}

}  // namespace

class CTrayIcon::Impl {
 public:
  ~Impl() { Delete(); }

  void Delete() {
    item.reset();
    // The pending fallback timer is removed, so OnWatcherSilent never runs on a deleted Impl.
    if (fallbackTimer) g_source_remove(fallbackTimer);
    fallbackTimer = 0;
    if (!icon) return;
    // Handlers carrying this Impl are cut before the icon goes, so no later press reaches it.
    g_signal_handlers_disconnect_by_data(icon, this);
    gtk_status_icon_set_visible(icon, FALSE);
    g_object_unref(icon);
    icon = nullptr;
  }

  // Builds both icons at once: the XEmbed one hidden, the StatusNotifierItem started last, and a
  // timer that shows the XEmbed icon if no watcher takes the item in time.
  void Create(int iconId, std::wstring const& tip) {
    GdkPixbuf* pixbuf = nullptr;
    for (int size : {48, 32, 64, 24, 16})
      if ((pixbuf = LoadIconPicture(iconId, size))) break;
    icon = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf) : gtk_status_icon_new();
    if (pixbuf) g_object_unref(pixbuf);
    // Shown only once it is clear that no StatusNotifier watcher takes the icon.
    gtk_status_icon_set_visible(icon, FALSE);
    // The tooltip is cut to 127 characters, while the title keeps the whole tip.
    gtk_status_icon_set_tooltip_text(icon, ToUtf8(tip.substr(0, 127)).c_str());
    gtk_status_icon_set_title(icon, ToUtf8(tip).c_str());
    g_signal_connect(icon, "button-press-event", G_CALLBACK(Impl::OnPress), this);
    g_signal_connect(icon, "button-release-event", G_CALLBACK(Impl::OnRelease), this);

    gio::StatusNotifierItem::Look look{VX_DESKTOP_NAME, ToUtf8(tip.substr(0, 127)), IconThemeName(iconId),
                                       IconPixmaps(iconId)};
    // The handlers are, in order, mouse, menu command, watcher hold and activation token; a held
    // item hides the XEmbed icon and a released one shows it again.
    gio::StatusNotifierItem::Handlers handlers{
        [this](UINT message, bool hostMenu) { OnItemMouse(message, hostMenu); },
        [this](UINT command) {
          // Commands chosen in the host's menu reach the owner as WM_COMMAND, just as those of the
          // popup menu below do.
          if (CWnd* window = CWnd::FromHandle(ownerHandle)) window->PostMessage(WM_COMMAND, command);
        },
        [this](bool held) { ShowXEmbed(!held); },
        [](std::string const& token) { gtk::OfferActivationToken(token); }};
    item = std::make_unique<gio::StatusNotifierItem>(std::move(look), std::move(handlers));
    // A menu set before Add is passed on to the new item.
    item->SetMenu(menu);
    // Armed before Start, so whichever comes first, a hold report or the timeout, finds it set;
    // ShowXEmbed removes it.
    fallbackTimer = g_timeout_add(kWatcherAnswerMs, &Impl::OnWatcherSilent, this);
    item->Start();
  }

  void ShowXEmbed(bool show) {
    if (fallbackTimer) g_source_remove(fallbackTimer);
    fallbackTimer = 0;
    // Nothing changes, and nothing is logged, when the icon is already in the requested state.
    if (!icon || bool(gtk_status_icon_get_visible(icon)) == show) return;
    gtk_status_icon_set_visible(icon, show);
    OutputDebugString(show ? L"tray: the XEmbed icon shown" : L"tray: the XEmbed icon hidden");
    // Stock GNOME has neither: a window hidden by the boss key then has no icon to come back from.
    if (show && !HasXEmbedTray())
      OutputDebugString(L"tray: no tray on this desktop (no StatusNotifier host, no XEmbed tray): a hidden "
                        L"window comes back through the boss key, a new start of the program or --toggle");
  }

  static gboolean OnWatcherSilent(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->fallbackTimer = 0;
    // After 1500 ms without a hold, the XEmbed icon is shown; an item that is held keeps it
    // hidden.
    if (!self->item || !self->item->IsHeld()) self->ShowXEmbed(true);
    return G_SOURCE_REMOVE;
  }

  void Notify(UINT mouseMessage) {
    // The callback message carries the mouse message in its LPARAM, with a WPARAM of 0.
    if (CWnd* window = CWnd::FromHandle(ownerHandle)) window->SendMessage(callback, 0, LPARAM(mouseMessage));
  }

  void OnItemMouse(UINT message, bool hostMenu) {
    if (!hostMenu) return Notify(message);
    // The outer capture is saved and restored, so nested callbacks keep theirs; a menu asked for
    // during Notify goes to this item.
    MenuCapture const outer = g_menuCapture;
    g_menuCapture = {ownerHandle, item.get()};
    Notify(message);
    g_menuCapture = outer;
  }

  static gboolean OnPress(GtkStatusIcon*, GdkEventButton* event, Impl* self) {
    // Only single presses of the left button count; double-click events are not forwarded.
    if (event->button == 1 && event->type == GDK_BUTTON_PRESS) self->Notify(WM_LBUTTONDOWN);
    // Returning FALSE lets GTK's own handling of the event go on.
    return FALSE;
  }

  static gboolean OnRelease(GtkStatusIcon*, GdkEventButton* event, Impl* self) {
    if (event->button == 3) self->Notify(WM_RBUTTONUP);
    return FALSE;
  }

  GtkStatusIcon* icon = nullptr;
  std::unique_ptr<gio::StatusNotifierItem> item;
  // Kept so that a new item made by a later Add starts with it.
  std::vector<MenuItem> menu;
  guint fallbackTimer = 0;
  // Stored as a handle and looked up with CWnd::FromHandle at each use.
  HWND ownerHandle = 0;
  UINT callback = 0;
};

CTrayIcon::CTrayIcon() : m_impl(std::make_unique<Impl>()) {}
CTrayIcon::~CTrayIcon() = default;

bool CTrayIcon::Add(CWnd* owner, UINT callbackMessage, int iconId, std::wstring const& tip) {
  if (!owner || !IsWindowingReady()) return false;
  m_impl->Delete();
  m_impl->ownerHandle = owner->GetSafeHwnd();
  m_impl->callback = callbackMessage;
  m_impl->Create(iconId, tip);
  return true;
}

void CTrayIcon::SetMenu(std::vector<MenuItem> items) {
  // Copied for later items, then moved into the current one.
  m_impl->menu = items;
  if (m_impl->item) m_impl->item->SetMenu(std::move(items));
}

void CTrayIcon::SetTip(std::wstring const& tip) {
  std::string const text = ToUtf8(tip.substr(0, 127));
  if (m_impl->icon) {
    gtk_status_icon_set_tooltip_text(m_impl->icon, text.c_str());
    gtk_status_icon_set_title(m_impl->icon, text.c_str());
  }
  if (m_impl->item) m_impl->item->SetTitle(text);
}

void CTrayIcon::Delete() {
  m_impl->Delete();
}

bool CTrayIcon::IsEmbedded() const {
  // An item held by a watcher counts as embedded; the XEmbed icon counts only when it is visible
  // and embedded in a tray.
  return (m_impl->item && m_impl->item->IsHeld()) ||
         (m_impl->icon && gtk_status_icon_get_visible(m_impl->icon) &&
          gtk_status_icon_is_embedded(m_impl->icon));
}

void TrackPopupMenu(std::vector<MenuItem> const& items, CWnd* owner) {
  if (!owner || !IsWindowingReady()) return;
  HWND const ownerHandle = owner->GetSafeHwnd();
  // While a host's menu is captured for this owner, the items go to that menu and no GTK menu pops
  // up.
  if (g_menuCapture.item && g_menuCapture.owner == ownerHandle) {
    g_menuCapture.item->SetMenu(items);
    return;
  }
  GtkWidget* menu = gtk_menu_new();
  for (auto const& item : items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(ToUtf8(item.text).c_str());
    gtk_widget_set_sensitive(entry, item.enabled);
    // The command id and the owner handle ride on each entry as object data, so the activate
    // handler captures nothing.
    g_object_set_data(G_OBJECT(entry), "vx-command", GUINT_TO_POINTER(item.id));
    g_object_set_data(G_OBJECT(entry), "vx-owner", GSIZE_TO_POINTER(ownerHandle));
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer) {
                       auto const id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(chosen), "vx-command"));
                       auto const handle =
                           HWND(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(chosen), "vx-owner")));
                       if (CWnd* window = CWnd::FromHandle(handle)) window->PostMessage(WM_COMMAND, id);
                     }),
                     nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  gtk_widget_show_all(menu);
  // The menu is destroyed from an idle callback, outside the deactivate emission that reports its
  // closing.
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* shown, gpointer) {
                     g_idle_add(
                         [](gpointer data) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(data));
                           return G_SOURCE_REMOVE;
                         },
                         shown);
                   }),
                   nullptr);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
}

}  // namespace platform

G_GNUC_END_IGNORE_DEPRECATIONS
