#pragma once
// What other backends of the layer need from the windows: the container that holds a window's child
// controls, and class names for windows the layer makes outside the window framework.
#include <gtk/gtk.h>
#include <string>

#include "platform/Window.h"

namespace platform::gtk {

// The container of a top-level window's children, or nullptr.
GtkWidget* ClientContainerOf(HWND window);
// Records the class name and first child of a window of the layer (GetClassName, GetWindow).
void RegisterWindowClass(HWND window, std::wstring const& className, HWND firstChild);
void ForgetWindowClass(HWND window);
// A handle for a window that lives inside a top-level window without an X window of its own (child
// controls, the browser's windows). It comes from a range X never hands out: X ids have 29 bits.
HWND NewInnerWindowHandle();

}  // namespace platform::gtk
