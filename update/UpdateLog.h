#pragma once
// The update log: data folder + "res/update.log", UTF-16LE lines without byte-order mark, each ended
// by CR LF, of the form "%2d-%2d-%2d %2d:%2d:%2d : \t<tag>\t<message>" in local time.
#include <cstdint>
#include <string>

#include "platform/Clock.h"

namespace update {

inline constexpr std::uint64_t kUpdateLogLimit = 10485760;  // bytes; a larger log is deleted
inline constexpr wchar_t kLogSeparator[] = L"=====================";

std::wstring GetUpdateLogPath();
std::wstring FormatUpdateLogLine(platform::LocalTime const& time, std::wstring const& message);
// Appends one line (with CR LF) to the log at `path`; 0 when written, -1 when the line is lost.
int AppendUpdateLogLine(std::wstring const& path, platform::LocalTime const& time, std::wstring const& message);
// Appends a line stamped with the current local time to the update log; -1 when it is lost.
int WriteUpdateLog(std::wstring const& message);
// A failure as two lines: the fixed title, then the error text cut at 255 characters.
void WriteUpdateLogFailure(std::wstring const& title, std::wstring const& errorText);
// Deletes the log when it is larger than kUpdateLogLimit.
void TrimUpdateLog();

}  // namespace update
