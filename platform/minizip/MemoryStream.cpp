/*
 * Serves minizip's 64-bit file-function table from a MemoryStream. The stream pointer is the
 * table's opaque value, and Open hands it back as the file handle, so each callback casts it back
 * to the same stream. Write modes are refused.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

MemoryStream& StreamOf(voidpf opaque) {
  return *static_cast<MemoryStream*>(opaque);
}

voidpf ZCALLBACK Open(voidpf opaque, void const*, int mode) {
  if (mode & ZLIB_FILEFUNC_MODE_WRITE) return nullptr;
  StreamOf(opaque).position = 0;
  return opaque;
}

// A read near the end is cut to the bytes left: asking 100 with 10 left yields 10, and a read at
// the end yields 0.
uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size) {
  MemoryStream& s = StreamOf(stream);
  ZPOS64_T const available = s.position < s.bytes.size() ? s.bytes.size() - s.position : 0;
  uLong const count = static_cast<uLong>(std::min<ZPOS64_T>(size, available));
  std::memcpy(buffer, s.bytes.data() + s.position, count);
  s.position += count;
  return count;
}

uLong ZCALLBACK Write(voidpf, voidpf, void const*, uLong) {
  return 0;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) {
  return StreamOf(stream).position;
}

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  MemoryStream& s = StreamOf(stream);
  ZPOS64_T base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = s.position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = s.bytes.size();
      break;
    default:
      return -1;
  }
  // Refuses a target past the end without overflowing: with 50 bytes, position 40 and SEEK_CUR 20,
  // 40 > 50 - 20 fails. The position may equal the size.
  if (offset > s.bytes.size() || base > s.bytes.size() - offset) return -1;
  s.position = base + offset;
  return 0;
}

int ZCALLBACK Close(voidpf, voidpf) {
  return 0;
}
int ZCALLBACK TestError(voidpf, voidpf) {
  return 0;
}

}  // namespace

zlib_filefunc64_def MemoryFileFunctions(MemoryStream& stream) {
  return {Open, Read, Write, Tell, Seek, Close, TestError, &stream};
}

}  // namespace platform
