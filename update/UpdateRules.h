#pragma once
// The judgements of the self-update that depend on nothing but numbers and text.
#include <cstdint>
#include <string_view>

namespace update {

// The largest download that the update accepts, in bytes (build setting VX_MAX_DOWNLOAD_BYTES): far more
// than any build of the program, far less than a disk.
#ifndef VX_MAX_DOWNLOAD_BYTES
#define VX_MAX_DOWNLOAD_BYTES 268435456
#endif
inline constexpr std::int64_t kMaxDownloadBytes = VX_MAX_DOWNLOAD_BYTES;

// The version service's answer offers a download when it is longer than 5 characters and does not
// start with a negative decimal number; the whole answer is then the download address.
bool OffersUpdate(std::wstring_view answer);

// The announced length (Content-Length) as a 64-bit number: the text's leading decimal number (blanks
// skipped, optional sign), 0 without digits; a number beyond the 64-bit range saturates.
std::int64_t AnnouncedLength(std::wstring_view text);

// Whether a download of the announced length may be written at all: not more than `limit` bytes.
bool IsAnnouncedLengthAllowed(std::int64_t total, std::int64_t limit = kMaxDownloadBytes);

// Whether the version text of a download is newer than that of the running program. Versions are
// dot-separated decimal numbers ("1.0.2.0"), compared number by number (a missing number counts 0). A
// download whose version cannot be read is never newer; a running program whose version cannot be read
// (a build without version note) is older than any download with one.
bool IsNewerVersion(std::wstring_view offered, std::wstring_view running);
// Whether the text is a version: one or more dot-separated runs of decimal digits.
bool IsVersionText(std::wstring_view text);

// A download is complete when what the file held before (have) and what this transfer wrote (got) add
// up to the announced length (total).
bool IsDownloadComplete(std::int64_t have, std::int64_t got, std::int64_t total);

}  // namespace update
