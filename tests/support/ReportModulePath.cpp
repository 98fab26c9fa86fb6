// Test helper: says "ready", waits until the file named by its argument exists, then writes its module
// file name and its application name, one a line.
#include <unistd.h>
#include <cstdio>

#include "platform/Process.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
  platform::InitCommandLine(argc, argv);
  if (argc < 2) return 2;
  std::puts("ready");
  std::fflush(stdout);
  for (int i = 0; i < 1000 && ::access(argv[1], F_OK) != 0; ++i) ::usleep(10000);
  std::printf("%s\n%s\n", platform::ToUtf8(platform::GetModuleFileName()).c_str(),
              platform::ToUtf8(platform::GetApplicationName()).c_str());
  return 0;
}
