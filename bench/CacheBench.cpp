// Runs the cache cleaning's folder walk on its own, for bench/all.py to time:
//   vx_cache_bench FOLDER   mainwnd::CleanFolder(FOLDER), as the cleaning worker runs it
#include <cstdio>

#include "mainwnd/CacheCleaning.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vx_cache_bench FOLDER\n", stderr);
    return 2;
  }
  mainwnd::CleanFolder(platform::FromUtf8(argv[1]));
  return 0;
}
