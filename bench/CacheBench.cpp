// Runs the cache cleaning's folder walk on its own, for bench/cache.py to time:
//   vx_cache_bench FOLDER   mainwnd::CleanFolder(FOLDER), as the cleaning worker runs it; prints the seconds
//                           the call took (the program's own start, ~0.2 s of loading libraries, is left out,
//                           since the cleaning runs inside the launcher that is already running)
#include <chrono>
#include <cstdio>

#include "mainwnd/CacheCleaning.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vx_cache_bench FOLDER\n", stderr);
    return 2;
  }
  std::wstring const folder = platform::FromUtf8(argv[1]);
  auto const start = std::chrono::steady_clock::now();
  mainwnd::CleanFolder(folder);
  std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
  std::printf("%.6f\n", took.count());
  return 0;
}
