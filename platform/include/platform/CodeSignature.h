#pragma once
// Code signatures of executables. A signed file is the program's own bytes, then a CMS (PKCS#7)
// SignedData in DER over exactly those bytes, then a trailer of 16 bytes: the signature's length as a
// 64-bit little-endian number and the magic "DVXSIG01". The loader ignores what follows the program,
// so a signed executable runs unchanged.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"

namespace platform {

inline constexpr std::string_view kSignatureMagic = "DVXSIG01";
inline constexpr std::size_t kSignatureTrailerSize = 16;

// Where a signed file's parts lie; nullopt when the file carries no trailer or the trailer's length
// points outside the file.
struct SignatureLayout {
  std::size_t contentSize = 0;
  std::size_t signatureSize = 0;
};
std::optional<SignatureLayout> FindSignatureLayout(std::string_view file, Error* error = nullptr);

// PEM files: the signer's certificate and key, and optionally further certificates (the chain up to the
// root) and CRLs to carry inside the signature.
struct SigningMaterial {
  std::wstring certificate;
  std::wstring privateKey;
  std::wstring chain;
  std::wstring crls;
};

// Writes `output` as `input`'s content followed by a signature and the trailer. A signature that
// `input` already carries is replaced, not signed over.
[[nodiscard]] bool SignFile(std::wstring const& input, std::wstring const& output,
                            SigningMaterial const& material, Error* error = nullptr);

// Checks the signature of a signed file: it must cover the bytes before it unchanged, its signer's chain
// must reach a trusted root (OpenSSL's default paths, which honour SSL_CERT_FILE and SSL_CERT_DIR, plus
// the PEM certificates in `extraRootsPem`), no certificate of the chain may be revoked by a CRL that the
// signature or the store carries, and the signer certificate must allow code signing. Returns the
// signer certificate (DER), or nullopt with the reason.
std::optional<std::string> VerifyCodeSignature(std::wstring const& path, std::string_view extraRootsPem,
                                               Error* error = nullptr);
// The same check of a signed file's bytes held in memory.
std::optional<std::string> VerifySignedBytes(std::string_view file, std::string_view extraRootsPem,
                                             Error* error = nullptr);

}  // namespace platform
