// Test helper: a program that runs one version check at start, as the login page will. The build signs
// it like the program, so it can hand over to what the demo platform offers. Exit code 3: no hand-off.
#include <cstdio>

#include "platform/Process.h"
#include "update/Updater.h"

int main(int argc, char** argv) {
  platform::InitCommandLine(argc, argv);
  update::CheckForUpdate();
  std::puts("no hand-off");
  return 3;
}
