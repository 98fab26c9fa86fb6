#pragma once
// The process's memory.

namespace platform {

// Gives the heap's free pages back to the system. A process that freed much (a window with its pictures
// and its web view) keeps that memory otherwise, scattered between the blocks still in use.
void ReleaseFreeMemory();

}  // namespace platform
