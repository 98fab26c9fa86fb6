#include "update/Transfer.h"

#include <algorithm>
#include <vector>

namespace update {

std::optional<std::int64_t> ReceiveInto(platform::AppendingFile& file, platform::HttpResponse& response,
                                        std::int64_t have, std::int64_t total, platform::Error* error) {
  std::int64_t got = 0;
  std::vector<char> chunk(kTransferBlock);
  // What the file may still take; a read asks for at most one byte more, so the file never holds more
  // than one byte past the announced length and nothing here can overflow.
  std::int64_t room = 0;
  if (__builtin_sub_overflow(total, have, &room)) room = -1;
  while (got <= room) {
    auto const wanted = static_cast<std::size_t>(std::min<std::int64_t>(kTransferBlock, room - got + 1));
    auto const n = response.Read(chunk.data(), wanted, error);
    if (!n) return std::nullopt;
    if (*n == 0) break;
    if (!file.Write(chunk.data(), *n, error)) return std::nullopt;
    got += static_cast<std::int64_t>(*n);
  }
  return got;
}

}  // namespace update
