#include <gio/gio.h>
#include <cerrno>

#include "platform/Text.h"
#include "platform/Trash.h"

namespace platform {

bool MoveToTrash(std::wstring const& path, Error* error) {
  std::string const name = ToUtf8(path);
  // A relative path would be taken from the working folder; nothing we delete is named that way.
  if (!name.starts_with('/')) return Fail(error, EINVAL, "not an absolute path: " + name);
  GFile* file = g_file_new_for_path(name.c_str());
  GError* failure = nullptr;
  bool const trashed = g_file_trash(file, nullptr, &failure);
  g_object_unref(file);
  if (trashed) return true;
  std::string const context = "cannot move " + name + " to the trash: " + failure->message;
  g_error_free(failure);
  return Fail(error, 0, context);
}

}  // namespace platform
