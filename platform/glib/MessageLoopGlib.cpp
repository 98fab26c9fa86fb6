/*
 * Runs the program's main loop on GLib's default context: Run calls InitInstance, then
 * RunMessageLoop until PostQuitMessage, whose idle callback stores the exit code in the shared
 * state and quits the loop that RunMessageLoop registered there.
 */
#include <glib.h>

#include "platform/App.h"
#include "platform/Profile.h"

namespace platform {
namespace {

struct LoopState {
  GMainLoop* loop = nullptr;
  int code = 0;
};

LoopState& State() {
  static LoopState state;
  return state;
}

}  // namespace

int CWinApp::Run() {
  if (InitInstance()) m_nExitCode = RunMessageLoop();
  return ExitInstance();
}

void CWinApp::SetRegistryKey(std::wstring const& keyName) { platform::SetRegistryKey(keyName); }

int RunMessageLoop() {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  State().loop = loop;
  g_main_loop_run(loop);
  State().loop = nullptr;
  g_main_loop_unref(loop);
  return State().code;
}

void PostQuitMessage(int code) {
  struct Quit {
    static gboolean Run(gpointer data) {
      State().code = GPOINTER_TO_INT(data);
      // A quit that runs while no loop is registered still records the code but stops nothing.
      if (State().loop) g_main_loop_quit(State().loop);
      return G_SOURCE_REMOVE;
    }
  };
  g_idle_add(&Quit::Run, GINT_TO_POINTER(code));
}

}  // namespace platform
