// vx-sign: appends a code signature to a program, or checks one.
//
//   vx-sign sign --cert SIGNER.pem --key SIGNER.key [--chain CHAIN.pem] [--crls CRLS.pem] [--tsa URL] IN
//   [OUT] vx-sign verify [--roots ROOTS.pem] FILE vx-sign tsa --cert TSA.pem --key TSA.key [--at SECONDS]
//
// Without OUT the program is signed in place. A signature that IN already carries is replaced. With
// --tsa the signature carries an RFC 3161 time stamp from the time-stamping authority at URL.
// verify trusts OpenSSL's default roots (SSL_CERT_FILE, SSL_CERT_DIR) plus ROOTS.pem, exactly as the
// program's self-update does, and as it fetches the revocation lists that the store does not hold (those the
// signature carries may refuse, never vouch) from the distribution points the certificates name (through
// http_proxy where it is set); it keeps none. tsa answers one time-stamp request (DER on standard input, the
// answer on standard output), stamped now or at SECONDS since 1970: the test authority of the demo platform.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/CodeSignature.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Text.h"

namespace {

using namespace std::chrono_literals;

// The revocation lists at the distribution points, fetched on every check.
class FetchedLists final : public platform::RevocationSource {
 public:
  std::optional<platform::SourcedRevocationList> CurrentList(
      std::vector<std::wstring> const& addresses, std::string_view,
      std::optional<platform::RevocationListInfo> const&, platform::Error* error) override {
    std::string reasons;
    for (auto const& address : addresses) {
      platform::Error why;
      if (auto list = Fetch(address, &why))
        return platform::SourcedRevocationList{*list, L"fetched " + address};
      reasons += (reasons.empty() ? "" : "; ") + platform::ToUtf8(address) + ": " + why.message;
    }
    return platform::Fail(error, 0, reasons), std::nullopt;
  }

 private:
  std::optional<std::string> Fetch(std::wstring const& address, platform::Error* error) const {
    auto session = platform::OpenHttpSession(m_mediator, {.connectTimeout = 5s, .totalTimeout = 30s});
    auto response = session->OpenUrl(address, error);
    if (!response) return std::nullopt;
    if (response->StatusCode() != 200)
      return platform::Fail(error, 0, "answered " + std::to_string(response->StatusCode())), std::nullopt;
    std::string list;
    char chunk[16 * 1024];
    for (;;) {
      auto const got = response->Read(chunk, sizeof chunk, error);
      if (!got) return std::nullopt;
      list.append(chunk, *got);
      if (*got < sizeof chunk) return list;
    }
  }

  platform::HttpMediator m_mediator;
};

struct Arguments {
  std::map<std::string, std::string> options;
  std::vector<std::string> files;
};

std::optional<Arguments> ParseArguments(int argc, char** argv, std::vector<std::string> const& known) {
  Arguments arguments;
  for (int i = 2; i < argc; ++i) {
    std::string const word = argv[i];
    if (!word.starts_with("--")) {
      arguments.files.push_back(word);
      continue;
    }
    if (std::find(known.begin(), known.end(), word) == known.end() || i + 1 == argc) return std::nullopt;
    arguments.options[word] = argv[++i];
  }
  return arguments;
}

std::wstring Option(Arguments const& arguments, std::string const& name) {
  auto const found = arguments.options.find(name);
  return found == arguments.options.end() ? std::wstring() : platform::FromUtf8(found->second);
}

int Sign(Arguments const& arguments) {
  if (arguments.files.empty() || arguments.files.size() > 2 || Option(arguments, "--cert").empty() ||
      Option(arguments, "--key").empty())
    return 2;
  std::wstring const input = platform::FromUtf8(arguments.files.front());
  std::wstring const output = platform::FromUtf8(arguments.files.back());
  platform::SigningMaterial const material{Option(arguments, "--cert"), Option(arguments, "--key"),
                                           Option(arguments, "--chain"), Option(arguments, "--crls"),
                                           Option(arguments, "--tsa")};
  platform::Error error;
  if (platform::SignFile(input, output, material, &error)) return 0;
  std::fprintf(stderr, "vx-sign: %s\n", error.message.c_str());
  return 1;
}

int Verify(Arguments const& arguments) {
  if (arguments.files.size() != 1) return 2;
  std::string roots;
  platform::Error error;
  if (std::wstring const rootsFile = Option(arguments, "--roots"); !rootsFile.empty()) {
    auto const pem = platform::ReadFileBytes(rootsFile, &error);
    if (!pem) return std::fprintf(stderr, "vx-sign: %s\n", error.message.c_str()), 1;
    roots = *pem;
  }
  FetchedLists lists;
  if (platform::VerifyCodeSignature(platform::FromUtf8(arguments.files.front()), roots, &lists, &error)) {
    std::printf("%s: signature good\n", arguments.files.front().c_str());
    return 0;
  }
  std::fprintf(stderr, "vx-sign: %s: %s\n", arguments.files.front().c_str(), error.message.c_str());
  return 1;
}

int AnswerTimeStamp(Arguments const& arguments) {
  if (!arguments.files.empty() || Option(arguments, "--cert").empty() || Option(arguments, "--key").empty())
    return 2;
  std::optional<std::int64_t> at;
  if (auto const found = arguments.options.find("--at"); found != arguments.options.end())
    at = std::stoll(found->second);
  std::string request;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) request.append(buffer, n);
  platform::Error error;
  auto const answer = platform::AnswerTimeStampRequest(
      request, {Option(arguments, "--cert"), Option(arguments, "--key")}, at, &error);
  if (!answer) return std::fprintf(stderr, "vx-sign: %s\n", error.message.c_str()), 1;
  return std::fwrite(answer->data(), 1, answer->size(), stdout) == answer->size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const command = argc > 1 ? argv[1] : "";
  int result = 2;
  if (command == "sign") {
    if (auto const arguments = ParseArguments(argc, argv, {"--cert", "--key", "--chain", "--crls", "--tsa"}))
      result = Sign(*arguments);
  } else if (command == "verify") {
    if (auto const arguments = ParseArguments(argc, argv, {"--roots"})) result = Verify(*arguments);
  } else if (command == "tsa") {
    if (auto const arguments = ParseArguments(argc, argv, {"--cert", "--key", "--at"}))
      result = AnswerTimeStamp(*arguments);
  }
  if (result == 2)
    std::fputs(
        "usage: vx-sign sign --cert PEM --key PEM [--chain PEM] [--crls PEM] [--tsa URL] IN [OUT]\n"
        "       vx-sign verify [--roots PEM] FILE\n"
        "       vx-sign tsa --cert PEM --key PEM [--at SECONDS] < REQUEST > ANSWER\n",
        stderr);
  return result;
}
