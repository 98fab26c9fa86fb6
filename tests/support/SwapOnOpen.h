#pragma once
// Puts a symbolic link in a folder's place at the very moment the code under test opens that folder, after it
// has seen a folder there: the moment at which a recursive delete that follows links is sent elsewhere. The
// test binary that links this replaces opendir and openat with versions that look for the armed folder first
// and otherwise do what the C library does.
#include <filesystem>

namespace testsupport {

// Arms one swap: the next opendir of `folder`, or openat of it relative to its parent, first moves the folder
// to `movedTo` and makes `folder` a symbolic link to `linkTarget`.
void SwapForLinkWhenOpened(std::filesystem::path const& folder, std::filesystem::path const& movedTo,
                           std::filesystem::path const& linkTarget);
// Whether the armed swap has happened.
bool Swapped();

}  // namespace testsupport
