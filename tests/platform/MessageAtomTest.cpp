#include <gtest/gtest.h>

#include <limits>

#include "platform/MessageAtom.h"

namespace {

using platform::MessageAtomName;
using platform::MessageOfAtomName;
using platform::UINT;

TEST(MessageAtomName, EveryMessageNumberComesBack) {
  for (UINT const message : {UINT(0), UINT(3028), std::numeric_limits<UINT>::max()})
    EXPECT_EQ(MessageOfAtomName(MessageAtomName(message)), message) << MessageAtomName(message);
}

// Any X client may intern such names and send ClientMessages of that type to our windows.
TEST(MessageAtomName, AMalformedNameIsNoMessage) {
  for (std::string_view const name :
       {"", "_VX_WM_", "_VX_WM_x", "_VX_WM_12x", "_VX_WM_ 12", "_VX_WM_+12", "_VX_WM_-1", "_VX_WM_0x10",
        "_VX_WM_4294967296", "_VX_WM_99999999999999999999999", "_VX_WM_\xff", "_VX_REPLY", "WM_PROTOCOLS",
        "_vx_wm_12"}) {
    EXPECT_EQ(MessageOfAtomName(name), std::nullopt) << name;
  }
}

}  // namespace
