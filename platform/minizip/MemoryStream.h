#pragma once
// minizip file functions that read an archive from bytes in memory, so no file is written for it.
#include <ioapi.h>
#include <string_view>

namespace platform {

struct MemoryStream {
  std::string_view bytes;
  ZPOS64_T position = 0;
};

// File functions over `stream`, which must outlive the archive opened with them.
zlib_filefunc64_def MemoryFileFunctions(MemoryStream& stream);

}  // namespace platform
