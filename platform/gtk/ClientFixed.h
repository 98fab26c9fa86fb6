#pragma once
// The container of a top-level window's child controls: places them at fixed positions and, unlike a
// plain GtkFixed, never makes the window larger to fit a control that reaches past its edge.
#include <gtk/gtk.h>

namespace platform::gtk {

GtkWidget* NewClientFixed();

}  // namespace platform::gtk
