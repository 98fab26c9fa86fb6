#pragma once
// Reading the raw command line: which role this process plays, and the game-frame arguments.
//
// The command line is never split into arguments. Comparisons are exact and case-sensitive; where the
// text is shorter than two characters, its first two and its last two characters are the whole text.
#include <cstdint>
#include <string>
#include <string_view>

namespace startup {

enum class FirstRole {
  Replace,           // starts with "-d"
  UninstallConfirm,  // ends with "-u" and carries no "-frameWnd="
  UninstallCleanup,  // starts with "-u"
  Toggle,            // ends with " --toggle" (after the program path) and carries no "-frameWnd="
  FrameOrLauncher,   // decided by ParseFrameArguments
};

FirstRole SelectFirstRole(std::wstring_view commandLine);

struct FrameArguments {
  std::int32_t frameWnd = 0;  // 0: no frame window, the process is a launcher
  std::wstring gameUrl;

  bool operator==(FrameArguments const&) const = default;
};

// "-frameWnd=<leading decimal number><space>" then, after it, "-gameurl=<everything to the end>".
FrameArguments ParseFrameArguments(std::wstring_view commandLine);

}  // namespace startup
