#include "update/ReplaceMode.h"

#include <cstdio>

namespace update {

void RunReplaceMode(std::wstring const& commandLine) {
  if (commandLine == L"-d") return;
  // The copy and hand-off come with the self-update; until then the program goes on as a launcher,
  // as it does after a failed copy.
  std::fputs("diduda-vx: replace mode is not part of this build yet; starting as a launcher\n", stderr);
}

}  // namespace update
