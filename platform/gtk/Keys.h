#pragma once
// Key symbols of the X server and the virtual-key numbers the windows speak.
#include "platform/WinTypes.h"

namespace platform::gtk {

// 0 when the key has no virtual-key number.
UINT VirtualKeyFromKeyval(unsigned keyval);
// 0 when the virtual key has no key symbol.
unsigned KeyvalFromVirtualKey(UINT vk);

}  // namespace platform::gtk
