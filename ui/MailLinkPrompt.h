#pragma once
// The question before a mail link leaves the program: the message box names every recipient and the
// subject, and only OK hands the address to the desktop's mail program. The debug channel says what became
// of it.
#include <string>
#include <vector>

namespace ui {

void OfferMailLink(std::wstring const& address, std::vector<std::wstring> const& recipients, std::wstring const& subject);

}  // namespace ui
