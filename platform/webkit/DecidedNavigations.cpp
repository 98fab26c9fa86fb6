/*
 * Keeps the last kKept navigations in arrival order and hands out, and removes, the newest one for
 * an address.
 */
#include "DecidedNavigations.h"

#include <algorithm>

namespace platform::webkit {

void DecidedNavigations::Remember(DecidedNavigation decided) {
  // At 16 entries the oldest is dropped before the new one goes in.
  if (m_decided.size() == kKept) m_decided.pop_front();
  m_decided.push_back(std::move(decided));
}

std::optional<DecidedNavigation> DecidedNavigations::Take(std::string_view uri) {
  auto const found = std::find_if(m_decided.rbegin(), m_decided.rend(),
                                  [uri](DecidedNavigation const& decided) { return decided.uri == uri; });
  if (found == m_decided.rend()) return std::nullopt;
  DecidedNavigation taken = std::move(*found);
  // std::next(found).base() is the forward iterator to the element the reverse iterator points at.
  m_decided.erase(std::next(found).base());
  return taken;
}

}  // namespace platform::webkit
