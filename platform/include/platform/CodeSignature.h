#pragma once
// Code signatures of executables. A signed file is the program's own bytes, then a CMS (PKCS#7)
// SignedData in DER over exactly those bytes, then a trailer of 16 bytes: the signature's length as a
// 64-bit little-endian number and the magic "DVXSIG01". The loader ignores what follows the program,
// so a signed executable runs unchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// root) and CRLs to carry inside the signature. With a time-stamping authority's address, the signature
// carries an RFC 3161 time stamp from it.
struct SigningMaterial {
  std::wstring certificate;
  std::wstring privateKey;
  std::wstring chain;
  std::wstring crls;
  std::wstring timeStampUrl;
};

// Writes `output` as `input`'s content followed by a signature and the trailer. A signature that
// `input` already carries is replaced, not signed over.
[[nodiscard]] bool SignFile(std::wstring const& input, std::wstring const& output,
                            SigningMaterial const& material, Error* error = nullptr);

// Who signed: the publisher (the signer certificate's subject, DER) and the trusted root its chain reached
// (DER). A renewed certificate of the same publisher from the same root is the same signer; another
// publisher, or the same name under another root, is not.
struct SignerIdentity {
  std::string subject;
  std::string root;
  bool operator==(SignerIdentity const&) const = default;
};

// Where a check gets the revocation lists (CRLs) that neither the signature nor the trusted store holds
// as current ones.
class RevocationSource {
 public:
  virtual ~RevocationSource() = default;
  // A current list of the revocations by `issuer` (a certificate, DER), published at one of `addresses`
  // (the distribution points that the certificate it must cover names), as DER or PEM; nullopt with the
  // reason when none can be had.
  virtual std::optional<std::string> CurrentList(std::vector<std::wstring> const& addresses,
                                                 std::string_view issuer, Error* error) = 0;
};

// Whether a revocation list (DER or PEM) can stand for `issuer` (a certificate, DER) at `now` (seconds
// since 1970): issued by it and signed with its key (which may sign lists), current (this update passed,
// next update still to come), complete (no delta list, no critical extension but a distribution point).
// Gives the list's next update, or nullopt with the reason.
std::optional<std::int64_t> CheckRevocationList(std::string_view list, std::string_view issuer,
                                                std::int64_t now, Error* error = nullptr);

// Checks the signature of a signed file: it must cover the bytes before it unchanged, its signer's chain
// must reach a trusted root (OpenSSL's default paths, which honour SSL_CERT_FILE and SSL_CERT_DIR, plus
// the PEM certificates in `extraRootsPem`), and the signer certificate must allow code signing. The chain
// is valid at the time of the signature's time stamp when it carries one that verifies (the authority's
// own chain checked now, against the same roots, and allowed to stamp), else now: a signature stamped
// while its certificate was valid outlives the certificate.
// Revocation is checked now, whatever the stamp says: every certificate of the chain below the root needs
// a current revocation list of its issuer that verifies, one that the signature or the store holds, else
// one that `lists` gets (nullptr: none); no list, or one that names the certificate, fails the check.
// Returns the signer, or nullopt with the reason.
std::optional<SignerIdentity> VerifyCodeSignature(std::wstring const& path, std::string_view extraRootsPem,
                                                  RevocationSource* lists, Error* error = nullptr);
// The same check of a signed file's bytes held in memory.
std::optional<SignerIdentity> VerifySignedBytes(std::string_view file, std::string_view extraRootsPem,
                                                RevocationSource* lists, Error* error = nullptr);
// Who signed a program that already runs: its signature must match and its chain reach a trusted root,
// but its certificate may have expired or been revoked since. That decides what the program accepts now,
// not who published it, so an installed copy whose certificate ran out still takes the publisher's
// renewed releases.
std::optional<SignerIdentity> ReadProgramSigner(std::wstring const& path, std::string_view extraRootsPem,
                                                Error* error = nullptr);

// A time-stamping authority for tests and the demo platform: its certificate (extended key usage
// timeStamping) and key, PEM files.
struct TimeStampAuthority {
  std::wstring certificate;
  std::wstring privateKey;
};
// The DER answer to a DER RFC 3161 request, stamped now or at `at` (seconds since 1970).
std::optional<std::string> AnswerTimeStampRequest(std::string_view request,
                                                  TimeStampAuthority const& authority,
                                                  std::optional<std::int64_t> at = std::nullopt,
                                                  Error* error = nullptr);

}  // namespace platform
