#pragma once
// Small file operations shared by the update, the installation and the uninstall.
#include <string>
#include <string_view>

namespace update {

inline constexpr wchar_t kNoVersionText[] = L"None VerSion Supprot";

// Appends the file's MD5 as 32 lowercase hexadecimal digits to `text`; false (text untouched) when the
// file cannot be opened or read.
bool GetFileMd5(std::wstring const& path, std::wstring& text);
// The MD5 of bytes held in memory, written as GetFileMd5 writes it.
std::wstring GetBytesMd5(std::string_view bytes);
// Empty for a missing file, kNoVersionText for a file without version note, else the version text.
std::wstring GetFileVersionText(std::wstring const& path);
// True when the folder holds nothing but "." and "..", and when it is missing or unreadable.
bool IsFolderEmpty(std::wstring const& path);

}  // namespace update
