/*
 * Builds a zip archive in memory from stored members. For each member, a local header, the name
 * and the content go into the archive, while the matching central directory entry, carrying that
 * header's offset, is collected apart. The directory is appended after all members and closed by
 * the end record, which gives its size and offset. CommonFields supplies the fields both headers
 * share, so the two always agree.
 */
#include "ZipBuilder.h"

namespace testsupport {
namespace {

// Writes little-endian, as every zip field is; only the low 16 bits are written.
void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// The fields shared by a local header and a central directory entry, from "version needed" on.
std::string CommonFields(ZipMember const& m) {
  std::string out;
  Put16(out, 10);      // version needed
  Put16(out, 0x0800);  // names are UTF-8
  Put16(out, 0);       // stored
  // DOS time packs hours, minutes and two-second units: 03:04:06 gives (3<<11)|(4<<5)|3 = 6275,
  // and an odd second is rounded down.
  Put16(out, (m.hour << 11) | (m.minute << 5) | (m.second / 2));
  // DOS date counts years from 1980: 2020-01-02 gives (40<<9)|(1<<5)|2 = 20514.
  Put16(out, ((m.year - 1980) << 9) | (m.month << 5) | m.day);
  // A damaged member keeps its content but stores the complement of its true CRC, so a CRC check
  // of it fails.
  Put32(out, Crc32(m.content) ^ (m.damaged ? 0xFFFFFFFFu : 0));
  // The compressed and uncompressed sizes are equal because members are stored.
  Put32(out, static_cast<std::uint32_t>(m.content.size()));
  Put32(out, static_cast<std::uint32_t>(m.content.size()));
  Put16(out, static_cast<unsigned>(m.name.size()));
  Put16(out, 0);  // extra field length
  return out;
}

}  // namespace

std::uint32_t Crc32(std::string const& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // Computes reflected CRC-32 bit by bit. The mask is all ones when the low bit is set, so the
    // polynomial is folded in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::time_t StampOf(ZipMember const& m) {
  std::tm local{};
  local.tm_year = m.year - 1900;
  local.tm_mon = m.month - 1;
  local.tm_mday = m.day;
  local.tm_hour = m.hour;
  local.tm_min = m.minute;
  local.tm_sec = m.second;
  // Lets mktime decide whether daylight saving applies on that date, so the stamp matches the
  // local wall time written into the header.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

std::string MakeZip(std::vector<ZipMember> const& members) {
  std::string archive, directory;
  for (auto const& m : members) {
    // The offset is taken before the header is appended, so each directory entry points at its
    // member's signature.
    auto const offset = static_cast<std::uint32_t>(archive.size());
    Put32(archive, 0x04034b50);
    archive += CommonFields(m) + m.name + m.content;
    Put32(directory, 0x02014b50);
    Put16(directory, 20);  // made by
    directory += CommonFields(m);
    Put16(directory, 0);  // comment length
    Put16(directory, 0);  // disk number
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += m.name;
  }
  auto const directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  Put32(archive, 0x06054b50);
  Put16(archive, 0);
  Put16(archive, 0);
  // Entries on this disk and in total are the same, since there is one disk.
  Put16(archive, static_cast<unsigned>(members.size()));
  Put16(archive, static_cast<unsigned>(members.size()));
  Put32(archive, static_cast<std::uint32_t>(directory.size()));
  Put32(archive, directoryOffset);
  Put16(archive, 0);  // comment length
  return archive;
}

}  // namespace testsupport
