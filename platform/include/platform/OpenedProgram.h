#pragma once
// A program file opened once. Its bytes are read, checked and started through the one open file, so what
// starts is exactly what was checked, whatever the file's path names by then.
#include <sys/types.h>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace platform {

class OpenedProgram {
 public:
  // Opens a regular file for reading (a symbolic link at the path is not followed).
  static std::optional<OpenedProgram> Open(std::wstring const& path, Error* error = nullptr);
  OpenedProgram(OpenedProgram&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    other.m_fd = -1;
  }
  OpenedProgram& operator=(OpenedProgram&&) = delete;
  ~OpenedProgram();

  // The path it was opened by.
  std::wstring const& Path() const { return m_path; }
  // The whole content of the open file.
  std::optional<std::string> ReadBytes(Error* error = nullptr) const;
  // Lets everyone read and run the open file, and its owner write it (mode 0755).
  [[nodiscard]] bool MakeExecutable(Error* error = nullptr) const;
  // Starts the open file as StartProcess starts a program with an application name: the whole command
  // line is its only argument, it gets only the standard streams, and it is reaped in the background.
  // Returns once the new program runs (or could not be started).
  [[nodiscard]] bool Start(std::wstring const& commandLine, pid_t* pid = nullptr,
                           Error* error = nullptr) const;

 private:
  OpenedProgram(int fd, std::wstring path) : m_fd(fd), m_path(std::move(path)) {}
  int m_fd;
  std::wstring m_path;
};

}  // namespace platform
