/*
 * Chooses the process's role from fixed text at the start and end of the raw command line, and
 * pulls the frame window number and game address out of it. The tests run in order, so the first
 * one that matches wins.
 */
#include "startup/RoleSelection.h"

#include "platform/Text.h"

namespace startup {
namespace {

constexpr std::wstring_view kFrameSwitch = L"-frameWnd=";
constexpr std::wstring_view kUrlSwitch = L"-gameurl=";
constexpr std::wstring_view kToggleSwitch = L" --toggle";

}  // namespace

FirstRole SelectFirstRole(std::wstring_view commandLine) {
  std::wstring_view const first = commandLine.substr(0, 2);
  std::wstring_view const last = commandLine.size() < 2 ? commandLine : commandLine.substr(commandLine.size() - 2);
  if (first == L"-d") return FirstRole::Replace;
  // A line that is just "-u" both starts and ends with it, and is taken as UninstallConfirm
  // because this test comes before UninstallCleanup.
  if (last == L"-u" && commandLine.find(kFrameSwitch) == std::wstring_view::npos) return FirstRole::UninstallConfirm;
  if (first == L"-u") return FirstRole::UninstallCleanup;
  if (commandLine.ends_with(kToggleSwitch) && commandLine.find(kFrameSwitch) == std::wstring_view::npos)
    return FirstRole::Toggle;
  return FirstRole::FrameOrLauncher;
}

FrameArguments ParseFrameArguments(std::wstring_view commandLine) {
  FrameArguments result;
  std::wstring_view rest = commandLine;
  if (auto const at = rest.find(kFrameSwitch); at != std::wstring_view::npos) {
    rest = rest.substr(at + kFrameSwitch.size());
    if (auto const space = rest.find(L' '); space != std::wstring_view::npos) {
      result.frameWnd = platform::LeadingDecimal(rest.substr(0, space));
      // Keeping the space on the rest means "-gameurl=" is looked for only after the number; the
      // address then runs to the end, spaces included.
      rest = rest.substr(space);
    }
  }
  if (auto const at = rest.find(kUrlSwitch); at != std::wstring_view::npos)
    result.gameUrl = rest.substr(at + kUrlSwitch.size());
  return result;
}

}  // namespace startup
