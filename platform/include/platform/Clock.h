#pragma once
// Local time of day, split into its fields.

namespace platform {

struct LocalTime {
  int year = 0;    // four digits
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;
  int second = 0;
};

LocalTime GetLocalTime();

}  // namespace platform
