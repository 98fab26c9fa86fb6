// Test helper: writes the command line it received to the file that VX_ECHO_FILE names and, when
// VX_ECHO_FDS names a file, the descriptors above standard error that it found open at its start.
#include <cstdlib>
#include <fcntl.h>
#include <string>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
  std::string inherited;
  for (int fd = 3; fd < 1024; ++fd)
    if (::fcntl(fd, F_GETFD) != -1) inherited += std::to_string(fd) + " ";
  platform::InitCommandLine(argc, argv);
  if (char const* fds = std::getenv("VX_ECHO_FDS"))
    if (!platform::WriteFileAtomically(platform::FromUtf8(fds), inherited)) return 1;
  char const* file = std::getenv("VX_ECHO_FILE");
  if (!file) return 2;
  return platform::WriteFileAtomically(platform::FromUtf8(file), platform::ToUtf8(platform::GetCommandLine())) ? 0 : 1;
}
