/*
 * Marks a folder as changed by setting its access and modification times to now, reporting failure
 * through Fail.
 */
#include "platform/ShellNotify.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/Text.h"

namespace platform {

bool NotifyFolderChanged(std::wstring const& folder, Error* error) {
  std::string const name = ToUtf8(folder);
  if (::utimensat(AT_FDCWD, name.c_str(), nullptr, 0) == 0) return true;
  return Fail(error, "cannot touch " + name);
}

}  // namespace platform
