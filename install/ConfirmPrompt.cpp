#include "install/ConfirmPrompt.h"

#include <cstdio>

#include "platform/Window.h"
#include "ui/CustomMessageBox.h"

namespace install {
namespace {

// The skinned box asks; without a display no one can confirm, so the answer is no and nothing is removed.
int AnswerWithBox(std::wstring const& text, std::wstring const& title) {
  if (!platform::IsWindowingReady()) {
    std::fputs("diduda-vx: no display to ask whether to uninstall; nothing was removed\n", stderr);
    return IDCANCEL;
  }
  ui::CCustomMessageBox box;
  box.SetTitleAndText(title, text);
  return box.DoModal();
}

ConfirmPrompt& Prompt() {
  static ConfirmPrompt prompt = AnswerWithBox;
  return prompt;
}

}  // namespace

void SetConfirmPrompt(ConfirmPrompt prompt) {
  Prompt() = prompt ? std::move(prompt) : AnswerWithBox;
}

int AskForConfirmation(std::wstring const& text, std::wstring const& title) {
  return Prompt()(text, title);
}

}  // namespace install
