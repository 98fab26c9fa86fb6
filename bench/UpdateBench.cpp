// Runs one piece of the self-update on its own, for bench/run.py to time:
//   vx_update_bench download URL FILE   the download's transfer loop into FILE
//   vx_update_bench md5 FILE            GetFileMd5, printed as the update log shows it
#include <cstdio>
#include <string>

#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Text.h"
#include "update/FileUtils.h"
#include "update/Transfer.h"
#include "update/UpdateRules.h"

namespace {

int Download(std::wstring const& url, std::wstring const& path) {
  platform::HttpMediator mediator;
  platform::Error error;
  auto session = platform::OpenHttpSession(mediator, {});
  auto response = session->OpenUrl(url, &error);
  auto file = platform::AppendingFile::Open(path, &error);
  if (!response || !file) return std::fprintf(stderr, "%s\n", error.message.c_str()), 1;
  std::int64_t const total =
      update::AnnouncedLength(platform::FromUtf8(response->ContentLengthText().value_or("")));
  auto const got = update::ReceiveInto(*file, *response, 0, total, &error);
  if (!got) return std::fprintf(stderr, "%s\n", error.message.c_str()), 1;
  std::printf("%lld of %lld bytes\n", static_cast<long long>(*got), static_cast<long long>(total));
  return *got == total ? 0 : 1;
}

int Md5(std::wstring const& path) {
  std::wstring text;
  if (!update::GetFileMd5(path, text)) return 1;
  std::printf("%s\n", platform::ToUtf8(text).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const command = argc > 1 ? argv[1] : "";
  if (command == "download" && argc == 4)
    return Download(platform::FromUtf8(argv[2]), platform::FromUtf8(argv[3]));
  if (command == "md5" && argc == 3) return Md5(platform::FromUtf8(argv[2]));
  std::fputs("usage: vx_update_bench download URL FILE | md5 FILE\n", stderr);
  return 2;
}
