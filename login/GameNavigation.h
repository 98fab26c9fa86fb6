#pragma once
// Which navigations of the login page may start the game.
// The platform's page, or a frame of the platform's own site, asks for the game by going to an address
// that holds "play_gamecode"; a frame of another site (an advertisement) steers nothing. The frame that
// started a navigation is known only by the document its request names as referrer, so a navigation
// without one counts as another site's.
#include <string>

#include "browserhost/WebBrowserBase.h"

namespace login {

enum class GameAsk {
  None,     // not an address of the game
  Game,     // the platform asks for the game: the login ends with this address
  Refused,  // looks like the game's but comes from or leads elsewhere: it takes its ordinary course
};

struct GameVerdict {
  GameAsk ask = GameAsk::None;
  std::wstring reason;  // for the debug channel, when refused
};

// Weighs a navigation against the platform's site (the registrable domain of the login address's host) and
// the further hosts that game pages may come from (blank- or comma-separated, may be empty). A game address
// must be http or https on the platform's site or on one of those hosts, started by a document of the
// platform's site, or reached by the server's redirect of the login address that the program itself loads.
GameVerdict WeighGameNavigation(browserhost::Navigation const& navigation, std::wstring const& loginUrl,
                                std::wstring const& gameHosts);

}  // namespace login
