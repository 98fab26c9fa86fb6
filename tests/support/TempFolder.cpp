/*
 * Creates a uniquely named folder under HOME with mkdtemp and removes it with all its contents on
 * destruction. WriteBytes and ReadBytes move whole files as raw bytes.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::path(std::getenv("HOME")) / "tmp-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so the pattern's own buffer is passed.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Removal errors are swallowed, so the destructor never throws.
  std::filesystem::remove_all(m_path, ignored);
}

std::wstring TempFolder::operator/(std::string const& name) const { return (m_path / name).wstring(); }

void WriteBytes(std::filesystem::path const& path, std::string const& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives an empty string, since the failed stream's iterators are equal at once.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
