/*
 * Writes 8-bit RGB pixels as a PNG file through the caller's write callback, never holding the
 * whole file: signature, IHDR, the rows compressed by one zlib stream into IDAT chunks of about a
 * megabyte, then IEND. WriteChunk frames every body with its big-endian length, its four-letter
 * kind and a CRC over kind and body. EncodePng Sub-filters each row before deflate; the last row
 * finishes the stream and what remains goes out as the final IDAT.
 */
#include "PngEncoder.h"

#include <zlib.h>

#include <array>
#include <vector>

namespace platform::zlib {
namespace {

// Most significant byte first, as PNG numbers are: 0x0000010E gives 00 00 01 0E.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

bool WriteChunk(char const (&kind)[5], std::vector<std::uint8_t> const& body,
                std::function<bool(void const*, std::size_t)> const& write) {
  std::vector<std::uint8_t> head;
  PutBigEndian(head, std::uint32_t(body.size()));
  head.insert(head.end(), kind, kind + 4);
  uLong crc = crc32(0, reinterpret_cast<Bytef const*>(kind), 4);
  // zlib answers a null buffer (an empty vector's) with the starting value, not the running one.
  if (!body.empty()) crc = crc32(crc, body.data(), uInt(body.size()));
  std::vector<std::uint8_t> tail;
  PutBigEndian(tail, std::uint32_t(crc));
  return write(head.data(), head.size()) && (body.empty() || write(body.data(), body.size())) &&
         write(tail.data(), tail.size());
}

}  // namespace

// rgb must hold height rows of width*3 bytes each, with no padding between rows; error may be
// null.
bool EncodePng(std::uint8_t const* rgb, int width, int height,
               std::function<bool(void const* data, std::size_t size)> const& write, std::string* error) {
  auto const fail = [error](std::string const& why) {
    if (error) *error = why;
    return false;
  };
  if (width <= 0 || height <= 0) return fail("an empty picture");
  static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, std::uint32_t(width));
  PutBigEndian(header, std::uint32_t(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  if (!write(kSignature.data(), kSignature.size()) || !WriteChunk("IHDR", header, write))
    return fail("the file could not be written");

  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return fail("zlib would not start");
  std::size_t const rowBytes = std::size_t(width) * 3;
  // Each filtered row carries a leading filter-type byte. out is sized from deflateBound for
  // sixteen such rows, and the do-loop below drains it as often as deflate needs.
  std::vector<std::uint8_t> row(rowBytes + 1), out(deflateBound(&stream, uLong(rowBytes + 1) * 16) + 64);
  std::vector<std::uint8_t> idat;
  bool ok = true;
  for (int y = 0; y < height && ok; ++y) {
    std::uint8_t const* source = rgb + std::size_t(y) * rowBytes;
    row[0] = 1;  // Sub: each byte less the same channel of the pixel to its left
    // For pixels (10,20,30) then (15,20,25) the row becomes 1,10,20,30,5,0,251: the first pixel
    // subtracts zero, and 25-30 wraps to 251.
    for (std::size_t i = 0; i < rowBytes; ++i) row[i + 1] = std::uint8_t(source[i] - (i >= 3 ? source[i - 3] : 0));
    stream.next_in = row.data();
    stream.avail_in = uInt(row.size());
    // Only the last row asks for Z_FINISH, so a one-row picture finishes on row 0.
    int const flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      stream.next_out = out.data();
      stream.avail_out = uInt(out.size());
      status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR) ok = false;
      idat.insert(idat.end(), out.data(), out.data() + (out.size() - stream.avail_out));
    } while (ok && (stream.avail_in > 0 || (flush == Z_FINISH && status != Z_STREAM_END)));
    // The data goes out in pieces of about a megabyte: a long picture never sits in memory twice.
    if (ok && idat.size() >= (1u << 20) && flush != Z_FINISH) {
      ok = WriteChunk("IDAT", idat, write);
      idat.clear();
    }
  }
  // Frees the stream on both the success and the failure path.
  deflateEnd(&stream);
  if (!ok) return fail("the picture could not be compressed or written");
  if (!WriteChunk("IDAT", idat, write) || !WriteChunk("IEND", {}, write)) return fail("the file could not be written");
  return true;
}

}  // namespace platform::zlib
