// Signed downloads: the trailer at the end of the file and the CMS signature before it. Only the one file
// that the seed signer signed may ever pass; any change to its content must be refused.
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "platform/CodeSignature.h"
#include "signature_seed.h"

namespace {

// The seed root's list, wherever the certificates say it is published.
class SeedList final : public platform::RevocationSource {
 public:
  std::optional<platform::SourcedRevocationList> CurrentList(
      std::vector<std::wstring> const&, std::string_view, std::optional<platform::RevocationListInfo> const&,
      platform::Error*) override {
    return platform::SourcedRevocationList{std::string(vxfuzz::kSeedCrlPem), L"seed"};
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Only the seed's root is trusted, and no system root is read on every input.
  ::setenv("SSL_CERT_FILE", "/nonexistent", 1);
  ::setenv("SSL_CERT_DIR", "/nonexistent", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string_view const file(reinterpret_cast<char const*>(data), size);
  auto const layout = platform::FindSignatureLayout(file);
  if (layout) {
    VX_FUZZ_CHECK(layout->signatureSize > 0);
    VX_FUZZ_CHECK(layout->contentSize + layout->signatureSize + platform::kSignatureTrailerSize == size);
  }
  platform::Error error;
  SeedList lists;
  auto const signer = platform::VerifySignedBytes(file, vxfuzz::kSeedRootPem, &lists, &error);
  if (!layout) VX_FUZZ_CHECK(!signer);
  if (signer) {
    VX_FUZZ_CHECK(file.substr(0, layout->contentSize) == vxfuzz::kSeedContent);
    VX_FUZZ_CHECK(!signer->subject.empty() && !signer->root.empty());
  } else {
    VX_FUZZ_CHECK(!error.message.empty());
  }
  return 0;
}
