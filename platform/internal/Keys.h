#pragma once
// Key symbols of the X server and the virtual-key numbers the windows speak.
#include <string>

#include "platform/WinTypes.h"

namespace platform::gtk {

// 0 when the key has no virtual-key number.
UINT VirtualKeyFromKeyval(unsigned keyval);
// 0 when the virtual key has no key symbol.
unsigned KeyvalFromVirtualKey(UINT vk);
// The XKB name of a key symbol ("F10", "a", "Delete"), or "" when it has none.
std::string KeyvalName(unsigned keyval);

}  // namespace platform::gtk
