#pragma once
// Zip archives made by tests: stored (uncompressed) members with any name, time stamp and checksum, so
// that a test can hand the reader exactly the archive it needs, hostile names and damage included.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace testsupport {

struct ZipMember {
  std::string name;  // stored as given (UTF-8)
  std::string content;
  int year = 2020, month = 1, day = 2, hour = 3, minute = 4, second = 6;  // local time, even seconds
  bool damaged = false;                                                   // stores a wrong CRC
};

std::string MakeZip(std::vector<ZipMember> const& members);
std::uint32_t Crc32(std::string const& bytes);
// The member's time stamp as the time it names on this machine.
std::time_t StampOf(ZipMember const& member);

}  // namespace testsupport
