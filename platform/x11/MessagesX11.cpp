// Messages between the processes of the program as X11 ClientMessages. The message type is an atom per
// message number ("_VX_WM_<number>"); a sent message names a reply window and a sequence number, and the
// receiver answers with "_VX_REPLY". Existence checks use a connection of their own (ThreadConnectionX11.h),
// so any thread may ask.
#include <X11/Xatom.h>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <gdk/gdkx.h>
#include <map>
#include <string>
#include <unistd.h>

#include "../internal/UiThread.h"
#include "MessagesX11.h"
#include "ThreadConnectionX11.h"
#include "platform/Debug.h"
#include "platform/MessageAtom.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace platform {
namespace {

constexpr char kReplyAtomName[] = "_VX_REPLY";
constexpr char kOwnerAtomName[] = "_VX_OWNER_PID";
// How long a sent message waits for its answer from another process.
constexpr std::chrono::seconds kSendDeadline{5};

Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

Atom Intern(std::string const& name) { return gdk_x11_get_xatom_by_name_for_display(gdk_display_get_default(), name.c_str()); }

Atom MessageAtom(UINT message) {
  return Intern(MessageAtomName(message));
}

// The message number of a message atom, or nullopt for atoms of others.
std::optional<UINT> MessageOfAtom(Atom atom) {
  static std::map<Atom, std::optional<UINT>> known;
  auto const found = known.find(atom);
  if (found != known.end()) return found->second;
  char const* name = gdk_x11_get_xatom_name_for_display(gdk_display_get_default(), atom);
  return known[atom] = MessageOfAtomName(name ? name : "");
}

struct Pending {
  bool done = false;
  LRESULT result = 0;
};

std::map<std::uint32_t, Pending*>& PendingCalls() {
  static std::map<std::uint32_t, Pending*> pending;
  return pending;
}

// The window that receives the answers to this process's calls.
Window ReplyWindow() {
  static Window window = [] {
    GdkWindowAttr attributes{};
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.window_type = GDK_WINDOW_TOPLEVEL;
    attributes.x = attributes.y = -100;
    attributes.width = attributes.height = 1;
    GdkWindow* made = gdk_window_new(nullptr, &attributes, GDK_WA_X | GDK_WA_Y);
    return gdk_x11_window_get_xid(made);
  }();
  return window;
}

bool SendClientMessage(HWND target, Atom type, CrossProcessMessage const& fields) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = fields.message;
  event.xclient.data.l[1] = fields.wParam;
  event.xclient.data.l[2] = fields.lParam;
  event.xclient.data.l[3] = fields.replyTo;
  event.xclient.data.l[4] = fields.sequence;
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  XSendEvent(XDisplay(), target, False, NoEventMask, &event);
  return gdk_x11_display_error_trap_pop(display) == 0;
}

GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent*, gpointer) {
  auto const* event = static_cast<XEvent const*>(xevent);
  if (event->type != ClientMessage || event->xclient.format != 32) return GDK_FILTER_CONTINUE;
  auto const field = [&](int i) { return std::uint32_t(event->xclient.data.l[i]); };
  if (event->xclient.message_type == Intern(kReplyAtomName)) {
    auto const found = PendingCalls().find(field(0));
    if (found != PendingCalls().end()) {
      found->second->result = LRESULT(std::int32_t(field(1)));
      found->second->done = true;
    }
    return GDK_FILTER_REMOVE;
  }
  auto const message = MessageOfAtom(event->xclient.message_type);
  if (!message) return GDK_FILTER_CONTINUE;
  CWnd* window = CWnd::FromHandle(event->xclient.window);
  LRESULT const result = window ? window->SendMessage(*message, field(1), LPARAM(std::int32_t(field(2)))) : 0;
  if (std::uint32_t const replyTo = field(3))
    SendClientMessage(replyTo, Intern(kReplyAtomName), {field(4), std::uint32_t(result), 0, 0, 0});
  return GDK_FILTER_REMOVE;
}

}  // namespace

namespace x11 {

void InstallMessageFilter() { gdk_window_add_filter(nullptr, Filter, nullptr); }

void MarkWindowOwner(HWND window) {
  long const pid = ::getpid();
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  XChangeProperty(XDisplay(), window, Intern(kOwnerAtomName), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char const*>(&pid), 1);
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace x11

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Windows, and the answers of other processes, belong to the user-interface thread: a call from
  // another thread runs there, and the caller waits for its result.
  if (!gtk::IsUiThread()) {
    LRESULT result = 0;
    gtk::RunOnUiThread([&] { result = SendMessage(window, message, wParam, lParam); });
    return result;
  }
  if (CWnd* local = CWnd::FromHandle(window)) return local->SendMessage(message, wParam, lParam);
  if (!window || !IsWindowingReady()) return 0;
  static std::uint32_t nextSequence = 0;
  std::uint32_t const sequence = ++nextSequence;
  Pending pending;
  PendingCalls()[sequence] = &pending;
  bool const sent = SendClientMessage(window, MessageAtom(message),
                                      {message, std::uint32_t(wParam), std::uint32_t(lParam), std::uint32_t(ReplyWindow()), sequence});
  // Wait for the answer, handling our own events meanwhile; a window that goes away answers nothing, and
  // one that does not answer in time (a window of a client that never answers, a process that hangs) is
  // given up, so that the sender goes on and can still quit.
  auto const start = std::chrono::steady_clock::now();
  auto lastCheck = start;
  guint const tick = g_timeout_add(50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (sent && !pending.done) {
    g_main_context_iteration(nullptr, TRUE);
    auto const now = std::chrono::steady_clock::now();
    if (now - start > kSendDeadline) {
      OutputDebugString(FormatText(L"message %u to window %lu: no answer within %d s, going on", message,
                                   (unsigned long)window, int(kSendDeadline.count())));
      break;
    }
    if (now - lastCheck > std::chrono::milliseconds(200)) {
      if (!IsWindow(window)) break;
      lastCheck = now;
    }
  }
  g_source_remove(tick);
  PendingCalls().erase(sequence);
  return pending.result;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // From another thread the message is handed to the user-interface thread without waiting; it goes
  // when the window exists.
  if (!gtk::IsUiThread()) {
    if (!window || !IsWindowingReady() || !IsWindow(window)) return false;
    gtk::PostToUiThread([=] { PostMessage(window, message, wParam, lParam); });
    return true;
  }
  if (CWnd* local = CWnd::FromHandle(window)) return local->PostMessage(message, wParam, lParam);
  if (!window || !IsWindowingReady()) return false;
  return SendClientMessage(window, MessageAtom(message), {message, std::uint32_t(wParam), std::uint32_t(lParam), 0, 0});
}

bool IsWindow(HWND window) {
  xcb_connection_t* connection = window ? x11::ThreadConnection() : nullptr;
  if (!connection) return false;
  auto const cookie = xcb_get_window_attributes(connection, xcb_window_t(window));
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection, cookie, &error);
  free(error);
  bool const exists = reply != nullptr;
  free(reply);
  return exists;
}

pid_t GetWindowProcess(HWND window) {
  xcb_connection_t* connection = window ? x11::ThreadConnection() : nullptr;
  if (!connection) return 0;
  auto const atomCookie = xcb_intern_atom(connection, 1, sizeof kOwnerAtomName - 1, kOwnerAtomName);
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, atomCookie, nullptr);
  if (!atom || atom->atom == XCB_ATOM_NONE) {
    free(atom);
    return 0;
  }
  auto const cookie = xcb_get_property(connection, 0, xcb_window_t(window), atom->atom, XCB_ATOM_CARDINAL, 0, 1);
  free(atom);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  pid_t pid = 0;
  if (reply && xcb_get_property_value_length(reply) == 4) pid = pid_t(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
  free(reply);
  return pid;
}

}  // namespace platform
