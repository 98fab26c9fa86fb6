// A marked main window's socket, answered on the default main context whenever a connection waits.
#include <glib-unix.h>
#include <unistd.h>

#include <cerrno>

#include "MarkedCopySocket.h"
#include "platform/Debug.h"
#include "platform/ProgramWindows.h"
#include "platform/Text.h"

namespace platform {

// Owns the opened socket and the GLib source watching its descriptor; it lives on the heap so the
// socket address handed to that source and to Marked stays fixed while the mark exists.
struct ProgramWindowMark::Listening {
  explicit Listening(CopySocket opened) : socket(std::move(opened)) {}
  CopySocket socket;
  guint source = 0;
};

namespace {

CopySocket const*& Marked() {
  static CopySocket const* marked = nullptr;
  return marked;
}

// This process's socket in the private folder, made when missing.
std::optional<CopySocket> OpenSocket(HWND window, Error* error) {
  std::wstring const folder = CopiesFolderPath();
  // Marked holds a single socket, so only one window per process can be marked; a second Mark
  // fails with EBUSY before any folder or socket is made.
  if (Marked()) return Fail(error, EBUSY, "a window of this process is marked already"), std::nullopt;
  if (!MakeCopiesFolder(folder, ::geteuid(), error)) return std::nullopt;
  return CopySocket::Open(folder, window, error);
}

// Returning G_SOURCE_CONTINUE keeps the watch installed, so every later connection is answered
// too.
gboolean OnConnection(gint, GIOCondition, gpointer data) {
  static_cast<CopySocket const*>(data)->AnswerWaiting();
  return G_SOURCE_CONTINUE;
}

}  // namespace

namespace glib {

CopySocket const* MarkedCopySocket() {
  return Marked();
}

}  // namespace glib

ProgramWindowMark::ProgramWindowMark() = default;

ProgramWindowMark::~ProgramWindowMark() {
  if (!m_listening) return;
  // The source is removed before m_listening, and the socket it points at, is destroyed, and
  // Marked is cleared so no dangling pointer is returned.
  g_source_remove(m_listening->source);
  Marked() = nullptr;
}

bool ProgramWindowMark::Mark(HWND window, Error* error) {
  Error failure;
  std::optional<CopySocket> socket = OpenSocket(window, &failure);
  if (!socket) {
    OutputDebugString(FromUtf8("copies: other copies will not find this one: " + failure.message));
    if (error) *error = failure;
    return false;
  }
  m_listening = std::make_unique<Listening>(std::move(*socket));
  m_listening->source =
      g_unix_fd_add(m_listening->socket.Handle(), G_IO_IN, OnConnection, &m_listening->socket);
  Marked() = &m_listening->socket;
  return true;
}

}  // namespace platform
