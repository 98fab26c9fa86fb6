#pragma once
// Where the program keeps its files below the per-user application-data folder.
#include <string>

namespace config {

// Application data + "/" + string 124 + "/" + string 117 + "/": computed on first use and kept, computed
// again on a later call while it is empty.
std::wstring GetDataFolder();

// Makes `folder` (the data folder, or a folder below it) where it is missing: the folders above the data
// folder as ordinary folders, the data folder and every folder below it that only the player may enter
// (0700), whoever makes them first. The data folder holds the cookies that keep the login. False when a
// folder could not be made.
bool CreatePrivateDataFolder(std::wstring const& folder);

}  // namespace config
