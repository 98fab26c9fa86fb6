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

// What a revocation list says of itself: its CRL number (big-endian, without leading zero bytes; empty when
// it carries none), its this update and its next update (seconds since 1970).
struct RevocationListInfo {
  std::string number;
  std::int64_t thisUpdate = 0;
  std::int64_t nextUpdate = 0;
};

// Whether `list` was issued before `other`: by CRL number where both carry one, else by this update.
bool IssuedBefore(RevocationListInfo const& list, RevocationListInfo const& other);

// A list that a source gives (DER or PEM), and where it came from, for the debug channel ("kept <address>",
// "fetched <address>").
struct SourcedRevocationList {
  std::string list;
  std::wstring origin;
};

// Where a check gets the revocation lists (CRLs) of an issuer when the trusted store holds no current one.
// The lists that a signature carries were chosen by whoever signed, from any the issuer ever published: they
// may refuse a certificate, but never stand in for the issuer's current list.
class RevocationSource {
 public:
  virtual ~RevocationSource() = default;
  // A current list of the revocations by `issuer` (a certificate, DER), published at one of `addresses`
  // (the distribution points that the certificate it must cover names), as DER or PEM; nullopt with the
  // reason when none can be had. `newestAtHand` is the newest current list of that issuer that the check
  // already holds (one the signature carries): a list kept from an earlier check that was issued before it
  // is not given.
  virtual std::optional<SourcedRevocationList> CurrentList(
      std::vector<std::wstring> const& addresses, std::string_view issuer,
      std::optional<RevocationListInfo> const& newestAtHand, Error* error) = 0;
};

// Whether a revocation list (DER or PEM) can stand for `issuer` (a certificate, DER) at `now` (seconds
// since 1970): issued by it and signed with its key (which may sign lists), current (this update passed,
// next update still to come), complete (no delta list, no critical extension but a distribution point).
// Gives what the list says of itself, or nullopt with the reason.
std::optional<RevocationListInfo> CheckRevocationList(std::string_view list, std::string_view issuer,
                                                      std::int64_t now, Error* error = nullptr);

// Checks the signature of a signed file: it must cover the bytes before it unchanged, its signer's chain
// must reach a trusted root (OpenSSL's default paths, which honour SSL_CERT_FILE and SSL_CERT_DIR, plus
// the PEM certificates in `extraRootsPem`), and the signer certificate must allow code signing. The chain
// is valid at the time of the signature's time stamp when it carries one that verifies (the authority's
// own chain checked now, against the same roots, and allowed to stamp), else now: a signature stamped
// while its certificate was valid outlives the certificate.
// Revocation is checked now, whatever the stamp says: every certificate of the chain below the root needs
// a current revocation list of its issuer that verifies, one that the store holds, else one that `lists`
// gets (nullptr: none); no such list, or any current list (the signature's too) that names the
// certificate, fails the check.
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
