/*
 * A single-tool tooltip drawn as a GTK popup window. Mouse moves that RelayEvent finds inside the
 * tool's rectangle arm a timer of the automatic delay. When that timer fires while the pointer is
 * still inside the owner, the popup appears below the pointer, and a second timer, ten times as
 * long, hides it. Impl holds at most one timer source at a time, since Arm cancels the one before
 * it.
 */
#include <gtk/gtk.h>

#include "platform/Text.h"
#include "platform/ToolTip.h"

namespace platform {

class CToolTipCtrl::Impl {
 public:
  // The timer is removed first, so it cannot fire on a freed Impl.
  ~Impl() {
    Cancel();
    if (popup) gtk_widget_destroy(popup);
  }

  void Cancel() {
    if (source) g_source_remove(source);
    source = 0;
  }

  void Arm(UINT ms, GSourceFunc then) {
    Cancel();
    // A delay of zero still waits for the main loop. With a delay of 500, the tip shows after 500
    // ms and hides after 5000 ms.
    source = g_timeout_add(std::max(1u, ms), then, this);
  }

  // Tests the pointer against the owner window, not against the tool's rectangle.
  bool PointerOverTool() const {
    if (!owner || !owner->IsWindowCreated() || !owner->IsPointerInside()) return false;
    return true;
  }

  void Show() {
    if (!popup) {
      popup = gtk_window_new(GTK_WINDOW_POPUP);
      gtk_window_set_type_hint(GTK_WINDOW(popup), GDK_WINDOW_TYPE_HINT_TOOLTIP);
      gtk_style_context_add_class(gtk_widget_get_style_context(popup), "tooltip");
      label = gtk_label_new(nullptr);
      gtk_widget_set_margin_start(label, 6);
      gtk_widget_set_margin_end(label, 6);
      gtk_widget_set_margin_top(label, 3);
      gtk_widget_set_margin_bottom(label, 3);
      gtk_container_add(GTK_CONTAINER(popup), label);
      gtk_widget_show(label);
    }
    gtk_label_set_text(GTK_LABEL(label), ToUtf8(text).c_str());
    GdkDisplay* display = gdk_display_get_default();
    int x = 0, y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), nullptr, &x, &y);
    gtk_window_move(GTK_WINDOW(popup), x + 2, y + 20);
    gtk_widget_show(popup);
    shown = true;
    Arm(delay * 10, [](gpointer data) -> gboolean {
      auto* self = static_cast<Impl*>(data);
      // Zeroed before Hide, whose Cancel would otherwise remove a source that already ends by
      // returning G_SOURCE_REMOVE.
      self->source = 0;
      self->Hide();
      return G_SOURCE_REMOVE;
    });
  }

  void Hide() {
    Cancel();
    if (popup) gtk_widget_hide(popup);
    shown = false;
  }

  void ArmShow() {
    // Does nothing while the tip is shown, so further moves cannot cancel the hide timer and keep
    // the tip up.
    if (!active || tools == 0 || text.empty() || shown) return;
    Arm(delay, [](gpointer data) -> gboolean {
      auto* self = static_cast<Impl*>(data);
      self->source = 0;
      if (self->PointerOverTool()) self->Show();
      return G_SOURCE_REMOVE;
    });
  }

  CWnd* owner = nullptr;
  GtkWidget* popup = nullptr;
  GtkWidget* label = nullptr;
  guint source = 0;
  bool active = false;
  bool shown = false;
  int tools = 0;
  UINT delay = 500;
  std::wstring text;
  Rect rect;
};

CToolTipCtrl::CToolTipCtrl() : m_impl(std::make_unique<Impl>()) {}
CToolTipCtrl::~CToolTipCtrl() = default;

bool CToolTipCtrl::Create(CWnd* owner) {
  if (!owner || !owner->IsWindowCreated()) return false;
  m_impl->owner = owner;
  return true;
}

void CToolTipCtrl::Activate(bool active) {
  m_impl->active = active;
  if (!active) m_impl->Hide();
}

int CToolTipCtrl::GetToolCount() const { return m_impl->tools; }

void CToolTipCtrl::AddTool(std::wstring const& text, Rect const& rect, UINT) {
  // There is only one tool: a later AddTool replaces the text and the rectangle.
  m_impl->tools = 1;
  m_impl->text = text;
  m_impl->rect = rect;
}

void CToolTipCtrl::UpdateTipText(std::wstring const& text, UINT) {
  m_impl->text = text;
  // A hidden tip picks up the new text at its next Show.
  if (m_impl->shown && m_impl->label) gtk_label_set_text(GTK_LABEL(m_impl->label), ToUtf8(text).c_str());
}

void CToolTipCtrl::SetAutomaticDelay(UINT ms) { m_impl->delay = ms; }

void CToolTipCtrl::RelayEvent(UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      if (m_impl->rect.Contains(PointFromParam(lParam))) m_impl->ArmShow();
      break;
    case WM_LBUTTONDOWN:
    // Hide also cancels a show that is still pending.
    case WM_MOUSELEAVE: m_impl->Hide(); break;
  }
}

void CToolTipCtrl::Update() {
  // Rearms on the owner's pointer test alone, without the tool's rectangle.
  if (m_impl->PointerOverTool()) m_impl->ArmShow();
}

bool CToolTipCtrl::IsShown() const { return m_impl->shown; }
std::wstring CToolTipCtrl::GetText() const { return m_impl->text; }

}  // namespace platform
