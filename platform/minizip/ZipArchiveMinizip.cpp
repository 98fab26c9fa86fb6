/*
 * Implements ZipArchive with minizip over bytes in memory. Open walks the central directory once
 * and records each member's name, directory position and date, and later calls jump back to a
 * member by that position. ExtractMember turns the name into a path below the base folder and
 * creates its folders. It then streams the member into a temporary file, which is stamped and
 * renamed over the target.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <cerrno>
#include <ctime>
#include <vector>

#include "../posix/WriteAll.h"
#include "MemoryStream.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/ZipArchive.h"

namespace platform {
namespace {

// One directory entry as read at open; the position lets extraction return to it without walking
// the directory again.
struct Member {
  std::wstring name;
  unz64_file_pos position{};
  tm_unz date{};
};

// The archive's time stamps are local times, as zip tools write them.
timespec ToTimespec(tm_unz const& date) {
  // minizip gives the full year and a month counted from 0, so 2021 becomes tm_year 121 and March
  // stays 2. A tm_isdst of -1 lets mktime decide whether daylight saving applied.
  std::tm t{};
  t.tm_year = static_cast<int>(date.tm_year) - 1900;
  t.tm_mon = static_cast<int>(date.tm_mon);
  t.tm_mday = static_cast<int>(date.tm_mday);
  t.tm_hour = static_cast<int>(date.tm_hour);
  t.tm_min = static_cast<int>(date.tm_min);
  t.tm_sec = static_cast<int>(date.tm_sec);
  t.tm_isdst = -1;
  return {std::mktime(&t), 0};
}

// Creates each folder of `relative` (a path of "/"-separated parts) below `base`.
bool CreateFoldersBelow(std::wstring const& base, std::wstring const& relative, Error* error) {
  // Creates each prefix in turn and skips those that exist: "a/b" below "/x" gives "/x/a", then
  // "/x/a/b". The first failure stops the walk with that error.
  std::wstring path = base;
  std::size_t begin = 0;
  while (begin < relative.size()) {
    std::size_t end = relative.find(L'/', begin);
    if (end == std::wstring::npos) end = relative.size();
    path += L"/" + relative.substr(begin, end - begin);
    if (!IsDirectory(path) && !CreateDirectory(path, error)) return false;
    begin = end + 1;
  }
  return true;
}

class ZipArchiveMinizip final : public ZipArchive {
 public:
  explicit ZipArchiveMinizip(std::string_view bytes) : m_stream{bytes} {}
  ZipArchiveMinizip(ZipArchiveMinizip const&) = delete;
  ZipArchiveMinizip& operator=(ZipArchiveMinizip const&) = delete;
  ~ZipArchiveMinizip() override {
    if (m_zip) unzClose(m_zip);
  }

  bool Open(Error* error) {
    zlib_filefunc64_def functions = MemoryFileFunctions(m_stream);
    m_zip = unzOpen2_64(&m_stream, &functions);
    if (!m_zip) return Fail(error, 0, "not a zip archive");
    // The walk stops at the first result other than UNZ_OK. An entry that cannot be read fails the
    // whole open.
    for (int result = unzGoToFirstFile(m_zip); result == UNZ_OK; result = unzGoToNextFile(m_zip)) {
      if (!ReadCurrentMember()) return Fail(error, 0, "damaged zip directory");
    }
    return true;
  }

  std::size_t MemberCount() const override { return m_members.size(); }
  std::wstring MemberName(std::size_t index) const override { return m_members.at(index).name; }
  bool IsFolder(std::size_t index) const override {
    std::wstring const& name = m_members.at(index).name;
    return name.ends_with(L'/') || name.ends_with(L'\\');
  }

  // The base folder must already exist, and only folders below it are created; a folder member is
  // done once its folders exist.
  bool ExtractMember(std::size_t index, std::wstring const& baseFolder, Error* error) override {
    std::wstring const relative = SafeMemberPath(MemberName(index));
    std::string const context = "cannot extract " + ToUtf8(MemberName(index));
    if (relative.empty()) return Fail(error, EINVAL, context);
    if (!IsDirectory(baseFolder)) return Fail(error, ENOENT, context + ": no folder " + ToUtf8(baseFolder));
    if (IsFolder(index)) return CreateFoldersBelow(baseFolder, relative, error);
    std::wstring const parent = ParentPath(relative);
    if (parent != relative && !CreateFoldersBelow(baseFolder, parent, error)) return false;
    return WriteMember(m_members[index], ToUtf8(baseFolder + L"/" + relative), error);
  }

 private:
  bool ReadCurrentMember() {
    unz_file_info64 info{};
    // Asked twice: first without buffers to learn the name's length, then with a buffer of that
    // length.
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    std::string name(info.size_filename, '\0');
    Member member;
    if (unzGetCurrentFileInfo64(m_zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK ||
        unzGetFilePos64(m_zip, &member.position) != UNZ_OK)
      return false;
    member.name = FromUtf8(name.substr(0, name.find('\0')));
    member.date = info.tmu_date;
    m_members.push_back(std::move(member));
    return true;
  }

  // Streams the member into a new file beside the target, stamps it and renames it into place.
  bool WriteMember(Member const& member, std::string const& target, Error* error) {
    std::string const context = "cannot extract to " + target;
    if (unzGoToFilePos64(m_zip, &member.position) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
      return Fail(error, EIO, context);
    std::string temp = target + ".XXXXXX";
    // The temporary file lies beside the target so the rename replaces the target in one step on
    // the same file system. mkostemp creates it with mode 0600, hence the fchmod.
    int const fd = ::mkostemp(temp.data(), O_CLOEXEC);
    bool const copied = fd >= 0 && ::fchmod(fd, 0644) == 0 && CopyCurrentMember(fd);
    // errno is kept before closing the member can change it.
    int code = errno;
    // Closing the member checks its CRC, once everything was read.
    bool const intact = unzCloseCurrentFile(m_zip) == UNZ_OK;
    if (fd < 0) return Fail(error, code, context);
    timespec const stamp = ToTimespec(member.date);
    timespec const times[2] = {stamp, stamp};
    bool const closed = ::close(fd) == 0;
    if (copied && intact && closed && ::utimensat(AT_FDCWD, temp.c_str(), times, 0) == 0 &&
        ::rename(temp.c_str(), target.c_str()) == 0)
      return true;
    // After a full copy the failure came from close, utimensat or rename, so that step's errno is
    // reported.
    if (copied) code = errno;
    ::unlink(temp.c_str());
    // A failed checksum is reported as a damaged member ahead of any other cause.
    return intact ? Fail(error, code, context) : Fail(error, EIO, context + ": damaged member");
  }

  bool CopyCurrentMember(int fd) {
    // Reads 64 KiB at a time; unzReadCurrentFile gives 0 at the member's end and a negative code
    // on error.
    std::vector<char> buffer(65536);
    for (;;) {
      int const n = unzReadCurrentFile(m_zip, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (n == 0) return true;
      if (n < 0 || !posix::WriteAll(fd, buffer.data(), static_cast<std::size_t>(n))) return false;
    }
  }

  MemoryStream m_stream;
  unzFile m_zip = nullptr;
  std::vector<Member> m_members;
};

}  // namespace

// Returns nullptr on failure, with the reason in error; the destructor closes any handle opened so
// far.
std::unique_ptr<ZipArchive> OpenZipArchive(std::string_view bytes, Error* error) {
  auto archive = std::make_unique<ZipArchiveMinizip>(bytes);
  if (!archive->Open(error)) return nullptr;
  return archive;
}

}  // namespace platform
