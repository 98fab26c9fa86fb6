/*
 * Turns an archive member name into a relative path that stays inside the extraction folder. A
 * drive prefix is dropped, both slash kinds split parts, empty and "." parts are skipped, and ".."
 * discards every part before it. For example, "C:\a\..\b/./c" gives "b/c".
 */
#include "platform/ZipArchive.h"

#include <vector>

namespace platform {

std::wstring SafeMemberPath(std::wstring_view name) {
  if (name.size() >= 2 && name[1] == L':' &&
      ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z')))
    name.remove_prefix(2);
  std::vector<std::wstring_view> parts;
  while (!name.empty()) {
    std::size_t const end = name.find_first_of(L"/\\");
    std::wstring_view const part = name.substr(0, end);
    name.remove_prefix(end == std::wstring_view::npos ? name.size() : end + 1);
    if (part == L"..")
      parts.clear();
    else if (!part.empty() && part != L".")
      parts.push_back(part);
  }
  std::wstring path;
  for (auto const part : parts) {
    if (!path.empty()) path += L'/';
    path += part;
  }
  return path;
}

}  // namespace platform
