/*
 * Reads the current local time with localtime_r and returns it with a full year and months counted
 * from 1.
 */
#include "platform/Clock.h"

#include <ctime>

namespace platform {

LocalTime GetLocalTime() {
  std::time_t const now = std::time(nullptr);
  std::tm fields{};
  localtime_r(&now, &fields);
  // tm_year counts from 1900 and tm_mon from 0.
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec};
}

}  // namespace platform
