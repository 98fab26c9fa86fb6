#pragma once
// A fresh folder below the test's home, removed with the object, and small file helpers for fixtures.
#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(TempFolder const&) = delete;
  TempFolder& operator=(TempFolder const&) = delete;

  std::filesystem::path const& path() const { return m_path; }
  // The path of a name inside the folder, as the program's wide text.
  std::wstring operator/(std::string const& name) const;

 private:
  std::filesystem::path m_path;
};

void WriteBytes(std::filesystem::path const& path, std::string const& bytes);
std::string ReadBytes(std::filesystem::path const& path);

}  // namespace testsupport
