/*
 * Stores the arguments for the command-line reader, then runs the application.
 */
#include "platform/Process.h"
#include "startup/App.h"

int main(int argc, char** argv) {
  platform::InitCommandLine(argc, argv);
  startup::CDiduda_VxApp theApp;
  return theApp.Run();
}
