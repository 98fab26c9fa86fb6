#pragma once
// The question before a mail link leaves the program: the message box names the address, and only OK hands
// it to the desktop's mail program. The debug channel says what became of it.
#include <string>

namespace ui {

void OfferMailLink(std::wstring const& address);

}  // namespace ui
