#pragma once
// The debug channel: lines for a developer, written to standard error exactly as given when
// DIDUDA_VX_DEBUG is set to anything but "" or "0". The test harness always sets it.
#include <string_view>

namespace platform {

bool IsDebugChannelOn();
void OutputDebugString(std::wstring_view line);

}  // namespace platform
