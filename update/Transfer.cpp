#include "update/Transfer.h"

namespace update {

std::optional<std::int64_t> ReceiveInto(platform::AppendingFile& file, platform::HttpResponse& response,
                                        std::int64_t have, std::int64_t total, platform::Error* error) {
  std::int64_t got = 0;
  char chunk[1024] = {};
  // What the file may still take; got passes it by at most one chunk, so nothing here can overflow.
  std::int64_t room = 0;
  if (__builtin_sub_overflow(total, have, &room)) room = -1;
  while (got <= room) {
    auto const n = response.Read(chunk, sizeof chunk, error);
    if (!n) return std::nullopt;
    if (*n == 0) break;
    if (!file.Write(chunk, *n, error)) return std::nullopt;
    got += static_cast<std::int64_t>(*n);
  }
  return got;
}

}  // namespace update
