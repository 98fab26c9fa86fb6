#pragma once
// Login slots: each running copy of the program keeps its web data (cookies that keep the login, web
// storage, cache) in a slot of its own, so that several accounts can play at once. The first copy uses the
// data folder itself, as a single copy always has; a copy started while others run takes the lowest free
// slot N >= 2, in "slots/N/" below the data folder. A slot is held by a lock file ("slots/N.lock") for as
// long as the launcher that took it runs; the next start with that slot free finds its account again.
// The slot is handed to the programs the launcher starts (the game frame, a re-selected launcher, an
// update's new copy) through the environment variable DIDUDA_VX_SLOT.
#include <string>

namespace config {

inline constexpr int kMaxLoginSlots = 32;

// Takes a slot for this launcher and keeps it until the process ends: the slot named by DIDUDA_VX_SLOT when
// the launcher was started by a copy of the program (its old holder may still be ending: waited for, up to
// 5 s), else the lowest free one. Falls back to slot 1 unlocked when no lock can be had (no data folder).
// Returns the slot, which CurrentLoginSlot answers from then on.
int TakeLoginSlot();

// This process's slot: the one taken, else DIDUDA_VX_SLOT (the game frame), else 1.
int CurrentLoginSlot();

// The folder of a slot's web data ("webdata/", "webcache/" below it): the data folder for slot 1.
std::wstring LoginSlotFolder(int slot);

// The folder that holds every slot but the first ("slots/" below the data folder).
std::wstring LoginSlotsFolder();

// What tells a copy of the program in slot `slot` from the others, after the server name and the tray tip:
// nothing for the first slot, " · 账号N" for slot N.
std::wstring LoginSlotLabel(int slot);

}  // namespace config
