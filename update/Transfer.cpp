#include "update/Transfer.h"

namespace update {

std::optional<std::int32_t> ReceiveInto(platform::AppendingFile& file, platform::HttpResponse& response,
                                        std::int32_t have, std::int32_t total, platform::Error* error) {
  std::int32_t got = 0;
  char chunk[1024] = {};
  while (static_cast<std::int64_t>(have) + got <= total) {
    auto const n = response.Read(chunk, sizeof chunk, error);
    if (!n) return std::nullopt;
    if (*n == 0) break;
    if (!file.Write(chunk, *n, error)) return std::nullopt;
    got += static_cast<std::int32_t>(*n);
  }
  return got;
}

}  // namespace update
