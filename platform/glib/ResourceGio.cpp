#include <gio/gio.h>

#include "platform/Resource.h"

namespace platform {
namespace {

// Every resource lives at /vx/<TYPE>/<id or name> in the bundle registered by the executable.
std::optional<std::string> Lookup(std::string const& path) {
  GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  auto const* data = static_cast<char const*>(g_bytes_get_data(bytes, &size));
  std::string content(data ? data : "", size);
  g_bytes_unref(bytes);
  return content;
}

}  // namespace

std::optional<std::string> FindResource(std::string_view type, int id) {
  return Lookup("/vx/" + std::string(type) + "/" + std::to_string(id));
}

std::optional<std::string> FindResource(std::string_view type, std::string_view name) {
  return Lookup("/vx/" + std::string(type) + "/" + std::string(name));
}

}  // namespace platform
