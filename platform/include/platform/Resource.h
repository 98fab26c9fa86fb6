#pragma once
// The resource bundle linked into the executable: pictures, icons, the string table and default data,
// looked up by type ("PNG", "ZIP", ...) and integer id, or by type and name.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::optional<std::string> FindResource(std::string_view type, int id);
std::optional<std::string> FindResource(std::string_view type, std::string_view name);

}  // namespace platform
