#pragma once
// Reading the X server's window properties.
#include <vector>

typedef struct _GdkDisplay GdkDisplay;

namespace platform::x11 {

// The values of a window's 32-bit property of the given type (CARDINAL, WINDOW, ...); empty when the
// property is missing, of another type or format, or the window is gone.
std::vector<unsigned long> Property32(GdkDisplay* display, unsigned long window, char const* name,
                                      unsigned long type);

// Writes (or, with an empty list, removes) a window's 32-bit property of the given type.
void SetProperty32(GdkDisplay* display, unsigned long window, char const* name, unsigned long type,
                   std::vector<unsigned long> const& values);

}  // namespace platform::x11
