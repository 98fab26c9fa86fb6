#include "update/UpdateLog.h"

#include "config/DataFolder.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace update {

std::wstring GetUpdateLogPath() { return config::GetDataFolder() + L"res/update.log"; }

std::wstring FormatUpdateLogLine(platform::LocalTime const& t, std::wstring const& message) {
  return platform::FormatText(L"%2d-%2d-%2d %2d:%2d:%2d : \t%ls\t%ls", t.year, t.month, t.day, t.hour, t.minute,
                              t.second, L"UpdateModule", message.c_str());
}

int AppendUpdateLogLine(std::wstring const& path, platform::LocalTime const& time, std::wstring const& message) {
  // The line and its CR LF go out in one write, so a line is either whole in the file or not there.
  std::string const bytes = platform::ToUtf16Le(FormatUpdateLogLine(time, message) + L"\r\n");
  return platform::AppendExclusive(path, bytes) ? 0 : -1;
}

int WriteUpdateLog(std::wstring const& message) {
  return AppendUpdateLogLine(GetUpdateLogPath(), platform::GetLocalTime(), message);
}

void WriteUpdateLogFailure(std::wstring const& title, std::wstring const& errorText) {
  WriteUpdateLog(title);
  WriteUpdateLog(errorText.substr(0, 255));
}

void TrimUpdateLog() {
  std::wstring const path = GetUpdateLogPath();
  auto const size = platform::GetFileSize(path);
  if (size && *size > kUpdateLogLimit) (void)platform::DeleteFile(path);
}

}  // namespace update
