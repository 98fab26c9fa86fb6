// The tray icon is a GtkStatusIcon, which lives in an XEmbed system tray.
#include <gtk/gtk.h>

#include "platform/Resource.h"
#include "platform/Text.h"
#include "platform/Tray.h"

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace platform {

class CTrayIcon::Impl {
 public:
  ~Impl() { Delete(); }

  void Delete() {
    if (!icon) return;
    g_signal_handlers_disconnect_by_data(icon, this);
    gtk_status_icon_set_visible(icon, FALSE);
    g_object_unref(icon);
    icon = nullptr;
  }

  static GdkPixbuf* LoadIcon(int iconId) {
    for (int size : {48, 32, 64, 24, 16}) {
      auto const bytes = FindResource("ICON", std::to_string(iconId) + "-" + std::to_string(size));
      if (!bytes) continue;
      GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
      GdkPixbuf* pixbuf = nullptr;
      if (gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(bytes->data()), bytes->size(), nullptr) &&
          gdk_pixbuf_loader_close(loader, nullptr))
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
      if (pixbuf) g_object_ref(pixbuf);
      g_object_unref(loader);
      if (pixbuf) return pixbuf;
    }
    return nullptr;
  }

  void Notify(UINT mouseMessage) {
    if (CWnd* window = CWnd::FromHandle(ownerHandle)) window->SendMessage(callback, 0, LPARAM(mouseMessage));
  }

  static gboolean OnPress(GtkStatusIcon*, GdkEventButton* event, Impl* self) {
    if (event->button == 1 && event->type == GDK_BUTTON_PRESS) self->Notify(WM_LBUTTONDOWN);
    return FALSE;
  }

  static gboolean OnRelease(GtkStatusIcon*, GdkEventButton* event, Impl* self) {
    if (event->button == 3) self->Notify(WM_RBUTTONUP);
    return FALSE;
  }

  GtkStatusIcon* icon = nullptr;
  HWND ownerHandle = 0;
  UINT callback = 0;
};

CTrayIcon::CTrayIcon() : m_impl(std::make_unique<Impl>()) {}
CTrayIcon::~CTrayIcon() = default;

bool CTrayIcon::Add(CWnd* owner, UINT callbackMessage, int iconId, std::wstring const& tip) {
  if (!owner || !IsWindowingReady()) return false;
  m_impl->Delete();
  GdkPixbuf* pixbuf = Impl::LoadIcon(iconId);
  m_impl->icon = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf) : gtk_status_icon_new();
  if (pixbuf) g_object_unref(pixbuf);
  m_impl->ownerHandle = owner->GetSafeHwnd();
  m_impl->callback = callbackMessage;
  gtk_status_icon_set_tooltip_text(m_impl->icon, ToUtf8(tip.substr(0, 127)).c_str());
  gtk_status_icon_set_title(m_impl->icon, ToUtf8(tip).c_str());
  g_signal_connect(m_impl->icon, "button-press-event", G_CALLBACK(Impl::OnPress), m_impl.get());
  g_signal_connect(m_impl->icon, "button-release-event", G_CALLBACK(Impl::OnRelease), m_impl.get());
  gtk_status_icon_set_visible(m_impl->icon, TRUE);
  return true;
}

void CTrayIcon::Delete() { m_impl->Delete(); }

bool CTrayIcon::IsEmbedded() const { return m_impl->icon && gtk_status_icon_is_embedded(m_impl->icon); }

void TrackPopupMenu(std::vector<MenuItem> const& items, CWnd* owner) {
  if (!owner || !IsWindowingReady()) return;
  GtkWidget* menu = gtk_menu_new();
  HWND const ownerHandle = owner->GetSafeHwnd();
  for (auto const& item : items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(ToUtf8(item.text).c_str());
    g_object_set_data(G_OBJECT(entry), "vx-command", GUINT_TO_POINTER(item.id));
    g_object_set_data(G_OBJECT(entry), "vx-owner", GSIZE_TO_POINTER(ownerHandle));
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer) {
      auto const id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(chosen), "vx-command"));
      auto const handle = HWND(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(chosen), "vx-owner")));
      if (CWnd* window = CWnd::FromHandle(handle)) window->PostMessage(WM_COMMAND, id);
    }), nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  gtk_widget_show_all(menu);
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* shown, gpointer) {
    g_idle_add([](gpointer data) -> gboolean {
      gtk_widget_destroy(GTK_WIDGET(data));
      return G_SOURCE_REMOVE;
    }, shown);
  }), nullptr);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
}

}  // namespace platform

G_GNUC_END_IGNORE_DEPRECATIONS
