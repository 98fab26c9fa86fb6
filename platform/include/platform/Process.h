#pragma once
// The process: its raw command line, its own executable, starting other programs, ending itself.
//
// The program works on one raw command-line string. A process started by a shell or a desktop entry
// sees its arguments joined with single spaces (beginning with the program path). A process started
// by StartProcess with an application name sees exactly the command line its parent built.
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/Error.h"

namespace platform {

// Records the process's arguments once, at the top of main().
void InitCommandLine(int argc, char** argv);
std::wstring GetCommandLine();

// The running executable's full path (/proc/self/exe).
std::wstring GetModuleFileName();
// Whether the path names the very file this process runs (links followed).
bool IsRunningProgram(std::wstring const& path);
// The executable's file name without folder and extension.
std::wstring GetApplicationName();

// Starts a program without a shell. With an application name, that program runs with the whole
// command line as its only argument (an empty command line: the application name). Without one, the program
// is the command line's first token (possibly quoted; searched in PATH when it has no slash). The child is
// reaped in the background.
[[nodiscard]] bool StartProcess(std::wstring const& applicationName, std::wstring const& commandLine,
                                pid_t* pid = nullptr, Error* error = nullptr);

// Starts a program as StartProcess does and watches it: `onExit` runs on the user-interface thread once the
// program has ended, with its wait status (as waitpid gives it). The watch reaps the child. Needs the
// user-interface thread's main loop, which runs the callback; callable from any thread.
[[nodiscard]] bool StartWatchedProcess(std::wstring const& applicationName, std::wstring const& commandLine,
                                       std::function<void(int status)> onExit, pid_t* pid = nullptr,
                                       Error* error = nullptr);
// A wait status in words: "exited with code 1", "ended by signal 9 (Killed)".
std::wstring DescribeExitStatus(int status);

// The argument vector that StartProcess hands to the new program (exposed for tests).
std::vector<std::string> ChildArguments(std::wstring const& applicationName, std::wstring const& commandLine);

// The process's environment. Set a variable before the program starts threads of its own: the programs it
// starts then inherit it.
std::optional<std::wstring> GetEnvironmentVariable(std::string const& name);
[[nodiscard]] bool SetEnvironmentVariable(std::string const& name, std::wstring const& value);

// Makes the calling thread (only it) yield the processor to the rest of the program and to other programs:
// for background work that should not slow what the player waits for.
bool LowerThreadPriority(Error* error = nullptr);

// Ends the process at once with the code; no destructors of static objects run.
[[noreturn]] void ExitProcess(int code);

}  // namespace platform
