/*
 * Asks the C library to hand freed heap memory back to the system.
 */
#include "platform/Memory.h"

#include <malloc.h>

namespace platform {

void ReleaseFreeMemory() {
  ::malloc_trim(0);
}

}  // namespace platform
