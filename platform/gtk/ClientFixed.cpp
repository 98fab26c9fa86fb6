/*
 * A GtkFixed subclass that asks for 1x1 pixel as both its minimum and natural size, so children
 * placed anywhere never raise the window's size request; NewClientFixed makes one.
 */
#include "ClientFixed.h"

G_BEGIN_DECLS
typedef struct {
  GtkFixed parent;
} VxClientFixed;
typedef struct {
  GtkFixedClass parent_class;
} VxClientFixedClass;
G_DEFINE_TYPE(VxClientFixed, vx_client_fixed, GTK_TYPE_FIXED)
G_END_DECLS

namespace {

// Serves both axes, so the children's extent is never counted.
void NoPreferredSize(GtkWidget*, gint* minimum, gint* natural) { *minimum = *natural = 1; }

}  // namespace

static void vx_client_fixed_class_init(VxClientFixedClass* klass) {
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->get_preferred_width = NoPreferredSize;
  widgetClass->get_preferred_height = NoPreferredSize;
}

static void vx_client_fixed_init(VxClientFixed*) {}

namespace platform::gtk {

GtkWidget* NewClientFixed() { return GTK_WIDGET(g_object_new(vx_client_fixed_get_type(), nullptr)); }

}  // namespace platform::gtk
