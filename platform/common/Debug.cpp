#include "platform/Debug.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/Text.h"

namespace platform {

bool IsDebugChannelOn() {
  char const* value = std::getenv("DIDUDA_VX_DEBUG");
  return value && *value && std::string_view(value) != "0";
}

void OutputDebugString(std::wstring_view line) {
  if (!IsDebugChannelOn()) return;
  std::string bytes = ToUtf8(line);
  if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
  // One write per line, so that lines of several threads do not interleave.
  [[maybe_unused]] auto const written = ::write(STDERR_FILENO, bytes.data(), bytes.size());
}

}  // namespace platform
