#pragma once
// Screenshots of the game page: exactly the page's pixels as the view shows them, saved as PNG files in
// the player's pictures folder, in a folder named after the game (string 107).
#include <ctime>
#include <functional>
#include <string>

namespace gameframe {

class CMyHtmlView;

std::wstring ScreenshotFolder();
// The file's name without ".png" for a local time: "YYYYMMDD_HHMMSS".
std::wstring ScreenshotName(std::tm const& local);
// Takes the view's picture now and saves it off the user-interface thread under the name of this second
// (a further shot in the same second gets "_2", "_3"...); `tell` then gets the notice for the player.
// False when the view has no picture to give.
bool SaveScreenshot(CMyHtmlView& view, std::function<void(std::wstring const& notice)> tell);

}  // namespace gameframe
