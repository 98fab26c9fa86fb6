/*
 * CurrentKeyEvent marks the GDK key event being handled for its own scope and restores the outer
 * one when it ends; GetAsyncKeyState answers only from that event's modifier mask.
 */
#include "../internal/KeyState.h"

#include "platform/Keyboard.h"

namespace platform {
namespace gtk {
namespace {

GdkEventKey* g_current = nullptr;

}  // namespace

CurrentKeyEvent::CurrentKeyEvent(GdkEventKey* event) : m_previous(g_current) { g_current = event; }
CurrentKeyEvent::~CurrentKeyEvent() { g_current = m_previous; }
GdkEventKey* CurrentKeyEvent::Get() { return g_current; }

}  // namespace gtk

short GetAsyncKeyState(UINT vk) {
  GdkEventKey const* event = gtk::CurrentKeyEvent::Get();
  if (!event) return 0;
  guint const mask = vk == VK_CONTROL ? GDK_CONTROL_MASK : vk == VK_SHIFT ? GDK_SHIFT_MASK : vk == VK_MENU ? GDK_MOD1_MASK : 0;
  // With Ctrl held during handling, VK_CONTROL gives 0x8000, the high bit; any other key, or no
  // event, gives 0.
  return (event->state & mask) ? short(0x8000) : 0;
}

}  // namespace platform
