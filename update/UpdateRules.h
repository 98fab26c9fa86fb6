#pragma once
// The two judgements of the self-update that depend on nothing but numbers and text.
#include <cstdint>
#include <string_view>

namespace update {

// The version service's answer offers a download when it is longer than 5 characters and does not
// start with a negative decimal number; the whole answer is then the download address.
bool OffersUpdate(std::wstring_view answer);

// A download is complete when what the file held before (have) and what this transfer wrote (got) add
// up to the announced length (total).
bool IsDownloadComplete(std::int32_t have, std::int32_t got, std::int32_t total);

}  // namespace update
