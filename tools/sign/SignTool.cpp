// vx-sign: appends a code signature to a program, or checks one.
//
//   vx-sign sign --cert SIGNER.pem --key SIGNER.key [--chain CHAIN.pem] [--crls CRLS.pem] IN [OUT]
//   vx-sign verify [--roots ROOTS.pem] FILE
//
// Without OUT the program is signed in place. A signature that IN already carries is replaced.
// verify trusts OpenSSL's default roots (SSL_CERT_FILE, SSL_CERT_DIR) plus ROOTS.pem, exactly as the
// program's self-update does.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/CodeSignature.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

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
                                           Option(arguments, "--chain"), Option(arguments, "--crls")};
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
  if (platform::VerifyCodeSignature(platform::FromUtf8(arguments.files.front()), roots, &error)) {
    std::printf("%s: signature good\n", arguments.files.front().c_str());
    return 0;
  }
  std::fprintf(stderr, "vx-sign: %s: %s\n", arguments.files.front().c_str(), error.message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const command = argc > 1 ? argv[1] : "";
  int result = 2;
  if (command == "sign") {
    if (auto const arguments = ParseArguments(argc, argv, {"--cert", "--key", "--chain", "--crls"}))
      result = Sign(*arguments);
  } else if (command == "verify") {
    if (auto const arguments = ParseArguments(argc, argv, {"--roots"})) result = Verify(*arguments);
  }
  if (result == 2)
    std::fputs(
        "usage: vx-sign sign --cert PEM --key PEM [--chain PEM] [--crls PEM] IN [OUT]\n"
        "       vx-sign verify [--roots PEM] FILE\n",
        stderr);
  return result;
}
