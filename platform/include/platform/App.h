#pragma once
// The application object: one per process. Run() calls InitInstance; when that returns true the
// message loop runs until PostQuitMessage; then ExitInstance gives the process exit code.
#include <string>

namespace platform {

class CWinApp {
 public:
  CWinApp() = default;
  CWinApp(CWinApp const&) = delete;
  CWinApp& operator=(CWinApp const&) = delete;
  virtual ~CWinApp() = default;

  virtual bool InitInstance() { return true; }
  virtual int ExitInstance() { return m_nExitCode; }
  int Run();

 protected:
  // Names the folder of the application's profile (see Profile.h).
  void SetRegistryKey(std::wstring const& keyName);

 private:
  int m_nExitCode = 0;
};

// Runs the message loop of the calling thread until PostQuitMessage; returns its code.
int RunMessageLoop();
// Ends the running message loop with the code (callable from any thread).
void PostQuitMessage(int code);

}  // namespace platform
