#pragma once
// Where the program keeps its files below the per-user application-data folder.
#include <string>

namespace config {

// Application data + "/" + string 124 + "/" + string 117 + "/": computed on first use and kept, computed
// again on a later call while it is empty.
std::wstring GetDataFolder();

}  // namespace config
