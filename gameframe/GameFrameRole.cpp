#include "gameframe/GameFrameRole.h"

#include <cstdio>

namespace gameframe {

bool StartGameFrame(std::int32_t frameWnd, std::wstring const&) {
  std::fprintf(stderr, "diduda-vx: the game frame for window %d is not part of this build yet; ending\n", frameWnd);
  return false;
}

}  // namespace gameframe
