#pragma once
// What went wrong in a platform operation: the system's error number (errno) and a text for the log.
#include <string>

namespace platform {

struct Error {
  int code = 0;
  std::string message;
};

// Fills *error (when given) from errno and a short context text; returns false for use in `return Fail(...)`.
bool Fail(Error* error, std::string const& context);
bool Fail(Error* error, int code, std::string const& context);

}  // namespace platform
