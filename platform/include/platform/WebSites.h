#pragma once
// Web addresses as the browser weighs them: their scheme, host and site, and handing an address that no
// web view shows to the desktop.
#include <string>

#include "platform/Error.h"

namespace platform {

// The parts of an absolute address that decide where it leads, lowercase; empty for what does not parse.
struct WebAddress {
  std::wstring scheme;
  std::wstring host;
};
WebAddress ParseWebAddress(std::wstring const& address);

// The site of an address: its registrable domain ("example.com" for "http://a.example.com/x"), the host
// itself where there is none (an IP address, "localhost"); empty for an address without a host.
std::wstring SiteOf(std::wstring const& address);

// Opens an address with the program the desktop has for its scheme. False, with the reason, when there
// is none or it did not start.
bool OpenWithDesktop(std::wstring const& address, Error* error = nullptr);

}  // namespace platform
