// Test helper: writes the command line it received to the file that VX_ECHO_FILE names.
#include <cstdlib>
#include <string>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
  platform::InitCommandLine(argc, argv);
  char const* file = std::getenv("VX_ECHO_FILE");
  if (!file) return 2;
  return platform::WriteFileAtomically(platform::FromUtf8(file), platform::ToUtf8(platform::GetCommandLine())) ? 0 : 1;
}
