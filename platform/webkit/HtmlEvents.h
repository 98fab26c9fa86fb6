#pragma once
// Click events of a page, presented as element and event objects: the clicked element and its ancestors
// as the page's script reported them (tag name and "href").
#include <memory>
#include <string>
#include <vector>

#include "platform/WebBrowser.h"

namespace platform::webkit {

struct ElementRecord {
  std::wstring tag;
  std::wstring href;
  bool hasHref = false;
};

// The event object of one click; the chain starts with the clicked element.
IHTMLEventObj* NewClickEvent(std::vector<ElementRecord> chain);

}  // namespace platform::webkit
