/*
 * Small file helpers shared by the update code: MD5 digests of a file or of in-memory bytes
 * written as lowercase hexadecimal, a file's version text, and whether a folder lists any entry.
 */
#include "update/FileUtils.h"

#include "platform/Crypto.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/VersionNote.h"

namespace update {

bool GetFileMd5(std::wstring const& path, std::wstring& text) {
  auto const digest = platform::Md5OfFile(path);
  if (!digest) return false;
  // Each digest byte becomes two hex digits, so a 16-byte MD5 appends 32 characters to whatever
  // `text` already holds.
  for (auto byte : *digest) text += platform::FormatText(L"%02x", byte);
  return true;
}

std::wstring GetBytesMd5(std::string_view bytes) {
  std::wstring text;
  for (auto byte : platform::Md5OfBytes(bytes)) text += platform::FormatText(L"%02x", byte);
  return text;
}

std::wstring GetFileVersionText(std::wstring const& path) {
  if (!platform::PathFileExists(path)) return {};
  auto const version = platform::ReadVersionNote(path);
  return version ? platform::FromUtf8(*version) : std::wstring(kNoVersionText);
}

bool IsFolderEmpty(std::wstring const& path) {
  auto const entries = platform::ListDirectory(path);
  // A folder that cannot be listed counts as empty.
  if (!entries) return true;
  for (auto const& name : *entries)
    if (name != L"." && name != L"..") return false;
  return true;
}

}  // namespace update
