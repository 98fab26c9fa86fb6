/*
 * Keeps uninstall records as one INI file per key in one folder, a fixed system path unless the
 * environment names an absolute one. OpenUninstallListForWriting creates the folder chain and
 * checks that the folder can be written and entered; creating a record needs that folder to exist.
 * Every call that takes a key checks it first, so a key never names a file outside the folder.
 */
#include "platform/UninstallList.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/Ini.h"
#include "platform/Text.h"

namespace platform {
namespace {

constexpr wchar_t kDefaultFolder[] = L"/var/lib/diduda-vx/uninstall";

// A key names one file in the folder: no separators, nothing that names a folder.
bool IsValidKey(std::wstring const& key) {
  // Rejects "", ".", ".." and "a/b"; "a.b" and "..x" pass, and the record file gets ".ini" added.
  return !key.empty() && key != L"." && key != L".." && key.find(L'/') == std::wstring::npos;
}

// Creates the folder and its missing parents (as far as the rights allow).
void CreateFolders(std::wstring const& folder) {
  // Recursion stops at an existing folder or an empty path; a failed CreateDirectory is ignored
  // and the caller's access check catches it.
  if (folder.empty() || IsDirectory(folder)) return;
  CreateFolders(ParentPath(folder));
  (void)CreateDirectory(folder);
}

}  // namespace

std::wstring GetUninstallListFolder() {
  char const* value = std::getenv("DIDUDA_VX_UNINSTALL_DIR");
  // A relative or empty setting is ignored and the default used.
  return value && value[0] == '/' ? FromUtf8(value) : kDefaultFolder;
}

std::wstring GetUninstallRecordPath(std::wstring const& key) {
  return GetUninstallListFolder() + L"/" + key + L".ini";
}

bool OpenUninstallListForWriting(Error* error) {
  std::wstring const folder = GetUninstallListFolder();
  CreateFolders(folder);
  // Write and search rights on the folder are what creating and removing files in it need.
  if (::access(ToUtf8(folder).c_str(), W_OK | X_OK) == 0) return true;
  return Fail(error, "cannot write the uninstall list " + ToUtf8(folder));
}

std::optional<RecordDisposition> CreateUninstallRecord(std::wstring const& key, Error* error) {
  if (!IsValidKey(key)) return Fail(error, EINVAL, "not a key name: " + ToUtf8(key)), std::nullopt;
  std::string const path = ToUtf8(GetUninstallRecordPath(key));
  // O_EXCL makes creation atomic: exactly one caller sees kCreatedNew and the others get
  // kOpenedExisting; the file is left empty for SetUninstallValue to fill.
  int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    return RecordDisposition::kCreatedNew;
  }
  if (errno == EEXIST) return RecordDisposition::kOpenedExisting;
  return Fail(error, "cannot create " + path), std::nullopt;
}

bool SetUninstallValue(std::wstring const& key, std::wstring const& name, std::wstring const& value,
                       Error* error) {
  if (!IsValidKey(key)) return Fail(error, EINVAL, "not a key name: " + ToUtf8(key));
  std::wstring const path = GetUninstallRecordPath(key);
  return WritePrivateProfileString(key, name, value, path) || Fail(error, "cannot write " + ToUtf8(path));
}

bool DeleteUninstallRecord(std::wstring const& key, Error* error) {
  if (!IsValidKey(key)) return Fail(error, EINVAL, "not a key name: " + ToUtf8(key));
  return DeleteFile(GetUninstallRecordPath(key), error);
}

}  // namespace platform
