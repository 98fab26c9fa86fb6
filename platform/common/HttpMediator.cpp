/*
 * HTTP requests carry the application's name as their user agent.
 */
#include "platform/Http.h"
#include "platform/Process.h"

namespace platform {

std::wstring HttpMediator::UserAgent() const {
  return GetApplicationName();
}

}  // namespace platform
