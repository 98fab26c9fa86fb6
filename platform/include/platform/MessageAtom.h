#pragma once
// The names of the X atoms that carry the program's window messages between its processes: one atom per
// message number, "_VX_WM_<number>". Any X client may intern atoms and send ClientMessages of any type, so
// a name is read without trusting it.
#include <optional>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

namespace platform {

std::string MessageAtomName(UINT message);
// The message number that the atom name carries: the prefix followed by nothing but decimal digits of a
// number that fits UINT. Anything else (another program's atom, a sign, blanks, letters, an overflow)
// gives nullopt.
std::optional<UINT> MessageOfAtomName(std::string_view name);

}  // namespace platform
