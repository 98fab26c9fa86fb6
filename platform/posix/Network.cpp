/*
 * Finds the six-byte hardware address of a network interface that is not loopback, choosing the
 * lowest interface index; empty when the list can't be read or no interface qualifies.
 */
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include "platform/Network.h"

namespace platform {

std::optional<std::array<std::uint8_t, 6>> GetFirstAdapterAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::array<std::uint8_t, 6>> address;
  int bestIndex = 0;
  for (ifaddrs const* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    auto const* link = reinterpret_cast<sockaddr_ll const*>(entry->ifa_addr);
    // A later entry replaces the kept address only with a strictly lower index, so ties keep the
    // first seen.
    if (link->sll_halen != 6 || (address && link->sll_ifindex >= bestIndex)) continue;
    address.emplace();
    for (int i = 0; i < 6; ++i) (*address)[i] = link->sll_addr[i];
    bestIndex = link->sll_ifindex;
  }
  ::freeifaddrs(list);
  return address;
}

}  // namespace platform
