#pragma once
// Replace mode: a freshly downloaded copy, started with "-d <installed path>", puts itself in place of
// the installed program.
#include <string>

namespace update {

// Ends the process on success; returns on failure so that the process goes on as a launcher.
void RunReplaceMode(std::wstring const& commandLine);

}  // namespace update
