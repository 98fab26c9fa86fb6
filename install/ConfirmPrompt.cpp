#include "install/ConfirmPrompt.h"

#include <cstdio>

namespace install {
namespace {

// Without the message box no one can confirm, so the answer is no and nothing is removed.
int AnswerWithoutBox(std::wstring const&, std::wstring const&) {
  std::fputs(
      "diduda-vx: the uninstall confirmation box is not available in this build; nothing was removed\n",
      stderr);
  return IDCANCEL;
}

ConfirmPrompt& Prompt() {
  static ConfirmPrompt prompt = AnswerWithoutBox;
  return prompt;
}

}  // namespace

void SetConfirmPrompt(ConfirmPrompt prompt) {
  Prompt() = prompt ? std::move(prompt) : AnswerWithoutBox;
}

int AskForConfirmation(std::wstring const& text, std::wstring const& title) {
  return Prompt()(text, title);
}

}  // namespace install
