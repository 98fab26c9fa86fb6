// Addresses are parsed by GLib's GUri; registrable domains come from libsoup's copy of the public suffix
// list; the desktop's handler for a scheme is GIO's default application for it.
#include "platform/WebSites.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include "SharedMemory.h"
#include "platform/Text.h"

namespace platform {
namespace {

std::wstring Lower(char const* text) {
  if (!text) return {};
  char* lower = g_ascii_strdown(text, -1);
  std::wstring const wide = FromUtf8(lower);
  g_free(lower);
  return wide;
}

}  // namespace

WebAddress ParseWebAddress(std::wstring const& address) {
  GUri* uri = g_uri_parse(ToUtf8(address).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  WebAddress parts{Lower(g_uri_get_scheme(uri)), Lower(g_uri_get_host(uri))};
  g_uri_unref(uri);
  return parts;
}

std::wstring SiteOf(std::wstring const& address) {
  std::wstring const host = ParseWebAddress(address).host;
  if (host.empty()) return {};
  std::string const utf8 = ToUtf8(host);
  char const* base = soup_tld_get_base_domain(utf8.c_str(), nullptr);
  return base ? FromUtf8(base) : host;
}

bool OpenWithDesktop(std::wstring const& address, Error* error) {
  GError* failure = nullptr;
  GAppLaunchContext* context = g_app_launch_context_new();
  webkit::KeepFromOtherPrograms(context);
  bool const launched = g_app_info_launch_default_for_uri(ToUtf8(address).c_str(), context, &failure);
  g_object_unref(context);
  if (launched) return true;
  std::string const reason = failure ? failure->message : "no program for it";
  if (failure) g_error_free(failure);
  return Fail(error, 0, reason);
}

}  // namespace platform
