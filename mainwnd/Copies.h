#pragma once
// Several running copies of the program (one per account) behave as one towards the player: the boss key
// and the tray's 隐藏/显示 hide and show them all, the copy that holds the hotkeys hands the full-screen key
// to the copy in front and, when it ends, another copy takes the keys over. Copies find each other's main
// windows through the copies' sockets (platform/ProgramWindows.h) and talk through X messages of their own,
// sent only to the windows found that way. Copies.cpp also holds the main window's side of it.
#include <vector>

#include "platform/WinTypes.h"

namespace mainwnd {

// main → main, posted: wParam 1 = show yourself as the boss key would, 0 = hide yourself.
inline constexpr platform::UINT WM_COPIES_VISIBILITY = 3101;
// main → main, posted: the sender now holds the hotkeys; wParam = its window.
inline constexpr platform::UINT WM_COPIES_HOTKEYS = 3102;
// main → main, posted: the full-screen hotkey was pressed while the receiver was in front.
inline constexpr platform::UINT WM_COPIES_FULLSCREEN = 3103;
// main → main, posted: the mute key (wParam 4) or the screenshot key (wParam 5) was pressed while the
// receiver was in front.
inline constexpr platform::UINT WM_COPIES_HOTKEY = 3104;

// Tells every other copy to take the visibility `self` now has.
void ShareVisibility(platform::HWND self, bool shown);

// Tells every other copy that `self` took the hotkeys.
void AnnounceHotkeyHolder(platform::HWND self);

// The other copies' main windows.
std::vector<platform::HWND> OtherCopies(platform::HWND self);

// Whether `window` is the main window of another copy (a message that names one may come from anybody).
bool IsOtherCopy(platform::HWND self, platform::HWND window);

// For a start of the program: when copies run and the boss key hides every one of them, shows them all and
// answers true (the start has nothing more to do). The program that started this one (a copy re-selecting
// its server) does not count.
bool ShowHiddenCopies();

// `diduda-vx --toggle`: hides every copy when any is on screen, else shows them all, as the boss key does.
// Answers 0, or 1 (with a line on standard error) when no copy runs or there is no display.
int RunToggle();

}  // namespace mainwnd
