#pragma once
// What the desktop answered when it was asked to bind a shortcut, kept per player, so that a desktop whose
// answer comes with a dialog (or a settings page opened over the game) is asked once, not at every start:
// `$XDG_CONFIG_HOME/diduda-vx/desktop-shortcuts.ini`, section [Answers], one key per shortcut id. Deleting
// the file lets the program ask again.
#include <string>

namespace platform::shortcuts {

enum class Answer {
  None,      // never asked, or the answer bound it
  Declined,  // the player said no
  LeftOut,   // the desktop answered without the shortcut (a dialect that binds only at the session's start)
};

Answer EarlierAnswer(std::string const& shortcutId);
// False when the file cannot be written; the debug channel says so.
bool KeepAnswer(std::string const& shortcutId, Answer answer);

}  // namespace platform::shortcuts
