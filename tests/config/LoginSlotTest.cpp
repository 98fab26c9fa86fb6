/*
 * Checks that the first login slot gets an empty label and that later slots get a label ending in
 * their number.
 */
#include <gtest/gtest.h>

#include "config/LoginSlot.h"

namespace {

TEST(LoginSlotLabel, NothingForTheFirstSlotTheNumberForTheOthers) {
  EXPECT_EQ(config::LoginSlotLabel(1), L"");
  EXPECT_EQ(config::LoginSlotLabel(2), L" · 账号2");
  EXPECT_EQ(config::LoginSlotLabel(12), L" · 账号12");
}

}  // namespace
