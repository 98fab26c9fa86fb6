/*
 * Asks the player through the confirmation box before opening a mail address with the desktop, and
 * logs each outcome to the debug channel.
 */
#include "ui/MailLinkPrompt.h"

#include "platform/Debug.h"
#include "platform/Text.h"
#include "platform/WebSites.h"
#include "ui/CustomMessageBox.h"

namespace ui {

void OfferMailLink(std::wstring const& address, std::vector<std::wstring> const& recipients, std::wstring const& subject) {
  std::wstring to;
  // Joins the recipients with "、": {a, b, c} gives "a、b、c", and no recipients give an empty
  // string.
  for (auto const& recipient : recipients) to += (to.empty() ? L"" : L"、") + recipient;
  std::wstring text = platform::FormatText(L"是否用邮件程序给 %ls 写信？", to.c_str());
  if (!subject.empty()) text += L"\n主题：" + subject;
  platform::OutputDebugString(L"mail question: to " + to + (subject.empty() ? L"" : L", subject " + subject));
  CCustomMessageBox box;
  box.SetTitleAndText(L"打开邮件程序", text);
  // Any result other than IDOK counts as declining: Cancel, the close button or Escape.
  if (box.DoModal() != platform::IDOK) {
    platform::OutputDebugString(L"mail link declined by the player: " + address);
    return;
  }
  platform::Error error;
  // A failure to open is only logged, and nothing is shown to the player.
  if (!platform::OpenWithDesktop(address, &error))
    platform::OutputDebugString(L"mail link not opened: " + platform::FromUtf8(error.message));
}

}  // namespace ui
