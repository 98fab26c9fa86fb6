#pragma once
// The question the uninstall asks before it removes anything. The program sets the skinned message box
// here; tests set their own answer.
#include <functional>
#include <string>

namespace install {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Shows the text and the title; gives IDOK when the player confirmed, IDCANCEL otherwise.
using ConfirmPrompt = std::function<int(std::wstring const& text, std::wstring const& title)>;

void SetConfirmPrompt(ConfirmPrompt prompt);
int AskForConfirmation(std::wstring const& text, std::wstring const& title);

}  // namespace install
