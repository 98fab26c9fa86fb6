#include "ui/MailLinkPrompt.h"

#include "platform/Debug.h"
#include "platform/Text.h"
#include "platform/WebSites.h"
#include "ui/CustomMessageBox.h"

namespace ui {

void OfferMailLink(std::wstring const& address) {
  std::size_t const colon = address.find(L':');
  std::wstring const to = address.substr(colon + 1, address.find(L'?') - colon - 1);
  CCustomMessageBox box;
  box.SetTitleAndText(L"打开邮件程序", platform::FormatText(L"是否用邮件程序给 %ls 写信？", to.c_str()));
  if (box.DoModal() != platform::IDOK) {
    platform::OutputDebugString(L"mail link declined by the player: " + address);
    return;
  }
  platform::Error error;
  if (!platform::OpenWithDesktop(address, &error))
    platform::OutputDebugString(L"mail link not opened: " + platform::FromUtf8(error.message));
}

}  // namespace ui
