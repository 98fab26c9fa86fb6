#pragma once
// The download's transfer loop, on its own so that the benchmark measures exactly what the update runs.
#include <cstdint>
#include <optional>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Http.h"

namespace update {

// Reads and writes in blocks of this many bytes.
inline constexpr std::int64_t kTransferBlock = 256 * 1024;

// Writes the body to the end of the file in blocks of at most kTransferBlock bytes. It stops as soon as
// the file holds more than the announced length (have + got > total), reading at most one byte past it:
// such a download can never be complete, and a body that never ends must not fill the disk. Returns got,
// or nullopt on a failed read or write.
std::optional<std::int64_t> ReceiveInto(platform::AppendingFile& file, platform::HttpResponse& response,
                                        std::int64_t have, std::int64_t total, platform::Error* error);

}  // namespace update
