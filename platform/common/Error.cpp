/*
 * Fills an optional Error and always returns false, so a failing function can end with return
 * Fail(...).
 */
#include "platform/Error.h"

#include <cerrno>
#include <cstring>

namespace platform {

bool Fail(Error* error, int code, std::string const& context) {
  if (error) {
    error->code = code;
    // A code of 0 keeps the context alone; any other code appends strerror's text after ": ".
    error->message = code ? context + ": " + std::strerror(code) : context;
  }
  return false;
}

// Uses errno, so it must run before anything else can change errno.
bool Fail(Error* error, std::string const& context) { return Fail(error, errno, context); }

}  // namespace platform
