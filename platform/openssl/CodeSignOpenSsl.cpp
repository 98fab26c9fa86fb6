// Appended CMS signatures: signing for the release tool, verification for the self-update.
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>

#include "Revocation.h"
#include "Shared.h"
#include "TimeStamp.h"
#include "platform/CodeSignature.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {
namespace {

using namespace openssl;

// These free a stack and every element in it, for the Owned pointers below.
void FreeCertStack(STACK_OF(X509) * certs) {
  sk_X509_pop_free(certs, X509_free);
}
void FreeCrlStack(STACK_OF(X509_CRL) * crls) {
  sk_X509_CRL_pop_free(crls, X509_CRL_free);
}
void FreeInfoStack(STACK_OF(X509_INFO) * infos) {
  sk_X509_INFO_pop_free(infos, X509_INFO_free);
}

using CmsPtr = Owned<CMS_ContentInfo, CMS_ContentInfo_free>;
using StorePtr = Owned<X509_STORE, X509_STORE_free>;
using StoreContextPtr = Owned<X509_STORE_CTX, X509_STORE_CTX_free>;
using CertStackPtr = Owned<STACK_OF(X509), FreeCertStack>;
using CrlStackPtr = Owned<STACK_OF(X509_CRL), FreeCrlStack>;
using InfoStackPtr = Owned<STACK_OF(X509_INFO), FreeInfoStack>;

// The content for CMS_verify behind a pass-through filter. Handed a memory BIO, CMS_verify makes a private
// copy of it and loses that copy when the signature names no digest it can compute.
BioPtr ContentBio(std::string_view content) {
  // The memory BIO is released into the chain behind the filter; the result is nullptr when either
  // BIO cannot be made.
  auto memory = MemoryBio(content);
  BioPtr filter(memory ? BIO_new(BIO_f_null()) : nullptr);
  if (!filter) return nullptr;
  BIO_push(filter.get(), memory.release());
  return filter;
}

// Reads the first 8 bytes, least significant first: 2C 01 00 00 00 00 00 00 gives 300.
std::uint64_t ReadLittleEndian64(std::string_view bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return value;
}

// The inverse of ReadLittleEndian64: 300 becomes 2C 01 followed by six zero bytes.
std::string LittleEndian64(std::uint64_t value) {
  std::string bytes(8, '\0');
  for (auto& byte : bytes) {
    byte = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
  return bytes;
}

// The certificates and CRLs of a PEM text, in their order.
InfoStackPtr ReadPemInfos(std::string_view pem) {
  auto bio = MemoryBio(pem);
  return InfoStackPtr(bio ? PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// An empty path means the material was not given and yields empty text, which the callers treat as
// nothing to add.
std::optional<std::string> ReadPemFile(std::wstring const& path, Error* error) {
  if (path.empty()) return std::string();
  return ReadFileBytes(path, error);
}

// Adds the text's certificates and CRLs to the store. It returns false only when the text cannot
// be parsed; empty text adds nothing.
bool AddPemToStore(X509_STORE* store, std::string_view pem) {
  if (pem.empty()) return true;
  auto infos = ReadPemInfos(pem);
  if (!infos) return false;
  for (int i = 0; i < sk_X509_INFO_num(infos.get()); ++i) {
    X509_INFO* info = sk_X509_INFO_value(infos.get(), i);
    if (info->x509) X509_STORE_add_cert(store, info->x509);
    if (info->crl) X509_STORE_add_crl(store, info->crl);
  }
  return true;
}

// The time-stamping authority's chain is checked against the CRLs at hand; an issuer without a CRL is not
// a failure there.
int AcceptMissingCrl(int ok, X509_STORE_CTX* context) {
  // Every other verdict passes through unchanged.
  return ok || X509_STORE_CTX_get_error(context) == X509_V_ERR_UNABLE_TO_GET_CRL;
}

// The trusted roots with the CRLs of the store; nullptr when they cannot be loaded. With libraryCrlCheck
// OpenSSL checks revocation itself against those CRLs and the signature's (the authority's chain); without
// it the chain is built only, and the signer's revocation is checked afterwards (CheckChainRevocation),
// which keeps the signature's lists apart: they may refuse, never vouch.
X509_STORE* NewTrustStore(std::string_view extraRootsPem, CMS_ContentInfo* cms, bool libraryCrlCheck) {
  // Uses the system's default locations plus the extra roots. The store is returned released, so
  // the caller owns it.
  StorePtr store(X509_STORE_new());
  if (!store || X509_STORE_set_default_paths(store.get()) != 1 || !AddPemToStore(store.get(), extraRootsPem))
    return nullptr;
  if (!libraryCrlCheck) return store.release();
  // CRL_CHECK_ALL asks for the revocation of every certificate in the chain, not just the leaf.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
  X509_STORE_set_verify_cb(store.get(), AcceptMissingCrl);
  CrlStackPtr crls(CMS_get1_crls(cms));
  // The store takes its own reference to each list, so the stack may be freed on return.
  for (int i = 0; crls && i < sk_X509_CRL_num(crls.get()); ++i)
    X509_STORE_add_crl(store.get(), sk_X509_CRL_value(crls.get(), i));
  return store.release();
}

bool AllowsCodeSigning(X509* certificate) {
  X509_check_purpose(certificate, -1, 0);  // caches the extensions
  // Both are required: an extended key usage naming code signing, and the digital-signature key
  // usage. X509_get_key_usage reports all bits for a certificate without a key-usage extension, so
  // only an extension lacking that bit refuses here.
  bool const extendedOk = (X509_get_extension_flags(certificate) & EXFLAG_XKUSAGE) &&
                          (X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN);
  return extendedOk && (X509_get_key_usage(certificate) & KU_DIGITAL_SIGNATURE);
}

// Checks the signer's chain, at `at` when given (a verified time stamp), else now, and its revocation now
// (lists from `lists` where the store holds none; the signature's may only refuse); returns the root the
// chain reached (DER). With identityOnly, neither the validity periods nor revocation are asked.
std::optional<std::string> VerifySignerChain(CMS_ContentInfo* cms, X509* signer,
                                             std::string_view extraRootsPem, std::optional<std::time_t> at,
                                             bool identityOnly, RevocationSource* lists, Error* error) {
  StorePtr store(NewTrustStore(extraRootsPem, cms, false));
  if (!store) return FailSsl(error, "cannot load the trusted roots"), std::nullopt;
  // NO_CHECK_TIME leaves expiry and not-yet-valid dates unasked when only the identity is read.
  if (identityOnly)
    X509_VERIFY_PARAM_set_flags(X509_STORE_get0_param(store.get()), X509_V_FLAG_NO_CHECK_TIME);
  // The certificates carried in the signature serve only as untrusted intermediates; trust comes
  // from the store's roots.
  CertStackPtr carried(CMS_get1_certs(cms));
  StoreContextPtr context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store.get(), signer, carried.get()) != 1)
    return FailSsl(error, "cannot check the signer's chain"), std::nullopt;
  // A verified time stamp moves the check to that moment. A certificate that has expired since
  // then still verifies a file signed while it was valid.
  if (at) X509_STORE_CTX_set_time(context.get(), 0, *at);
  if (X509_verify_cert(context.get()) != 1) {
    int const code = X509_STORE_CTX_get_error(context.get());
    ERR_clear_error();
    std::string const when = at ? " at the time stamp" : "";
    return Fail(error, 0,
                std::string("the signer is not trusted") + when + ": " + X509_verify_cert_error_string(code)),
           std::nullopt;
  }
  CrlStackPtr carriedLists(identityOnly ? nullptr : CMS_get1_crls(cms));
  // Revocation is asked at the present time, even when the chain was checked at the time stamp.
  if (!identityOnly &&
      !openssl::CheckChainRevocation(context.get(), carriedLists.get(), lists, std::time(nullptr), error))
    return std::nullopt;
  // The last certificate of the built chain is the anchor it reached, and its DER is returned.
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context.get());
  int const length = chain ? sk_X509_num(chain) : 0;
  std::string root = length ? Der<X509, i2d_X509>(sk_X509_value(chain, length - 1)) : std::string();
  if (root.empty()) return FailSsl(error, "cannot read the signer's root"), std::nullopt;
  return root;
}

// When the signature carries a time stamp that verifies, its time; else the chain is checked now.
std::optional<std::time_t> TimeOfSignature(CMS_ContentInfo* cms, CMS_SignerInfo* signerInfo,
                                           std::string_view extraRootsPem) {
  if (!openssl::HasTimeStamp(signerInfo)) return std::nullopt;
  // The authority's chain gets a store with OpenSSL's own CRL checks. A time stamp that does not
  // verify is logged and dropped, so the signer's chain is then checked now rather than failing.
  X509_STORE* store = NewTrustStore(extraRootsPem, cms, true);
  if (!store) return std::nullopt;
  Error why;
  auto const at = openssl::VerifiedTimeStamp(signerInfo, store, &why);
  if (!at) OutputDebugString(L"code signature: the time stamp is not used: " + FromUtf8(why.message));
  return at;
}

// The check of a signed file's bytes; with identityOnly the signer's validity periods and revocation are
// not asked.
std::optional<SignerIdentity> CheckSignedBytes(std::string_view file, std::string_view extraRootsPem,
                                               bool identityOnly, RevocationSource* lists, Error* error) {
  // The trailer splits the file into the signed content and the DER signature that follows it.
  auto const layout = FindSignatureLayout(file, error);
  if (!layout) return std::nullopt;
  std::string_view const content = file.substr(0, layout->contentSize);
  auto const* der = reinterpret_cast<unsigned char const*>(file.data() + layout->contentSize);
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &der, static_cast<long>(layout->signatureSize)));
  if (!cms) return FailSsl(error, "the signature cannot be read"), std::nullopt;

  auto data = ContentBio(content);
  if (!data) return Fail(error, 0, "the file is too large to check"), std::nullopt;
  // CMS_NO_SIGNER_CERT_VERIFY limits this call to whether the signature matches the content. The
  // signer's chain is checked below, under this file's own rules. CMS_BINARY keeps the bytes
  // untranslated.
  if (CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) !=
      1)
    return FailSsl(error, "the signature does not match the file"), std::nullopt;
  STACK_OF(CMS_SignerInfo)* signerInfos = CMS_get0_SignerInfos(cms.get());
  STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
  int const count = signers ? sk_X509_num(signers) : 0;
  // Only one signer certificate with one signer info is accepted; anything else leaves signer
  // null.
  X509* signer = count == 1 && sk_CMS_SignerInfo_num(signerInfos) == 1 ? sk_X509_value(signers, 0) : nullptr;
  // Only the stack is freed; the certificate stays owned by the CMS structure, so signer remains
  // usable.
  sk_X509_free(signers);
  if (!signer) return Fail(error, 0, "the signature must have exactly one signer"), std::nullopt;
  // With identityOnly the time stamp is never looked at.
  auto const at = identityOnly
                      ? std::nullopt
                      : TimeOfSignature(cms.get(), sk_CMS_SignerInfo_value(signerInfos, 0), extraRootsPem);
  // Asked first: a certificate that may not sign code needs no revocation list fetched.
  if (!AllowsCodeSigning(signer))
    return Fail(error, 0, "the signer's certificate is not for code signing"), std::nullopt;
  auto root = VerifySignerChain(cms.get(), signer, extraRootsPem, at, identityOnly, lists, error);
  if (!root) return std::nullopt;

  // The identity is the signer's subject name and the root reached, both as DER.
  std::string subject = Der<X509_NAME, i2d_X509_NAME>(X509_get_subject_name(signer));
  if (subject.empty()) return FailSsl(error, "cannot read the signer"), std::nullopt;
  return SignerIdentity{std::move(subject), std::move(*root)};
}

}  // namespace

// The trailer begins with the signature's length as 8 little-endian bytes and ends with the magic.
// room is the file size less the trailer. A length of 300 with room 980 puts the content at bytes
// 0-679 and the signature at 680-979. A length of 0 or beyond room is refused.
std::optional<SignatureLayout> FindSignatureLayout(std::string_view file, Error* error) {
  if (file.size() < kSignatureTrailerSize || !file.ends_with(kSignatureMagic))
    return Fail(error, 0, "the file carries no signature"), std::nullopt;
  std::uint64_t const length = ReadLittleEndian64(file.substr(file.size() - kSignatureTrailerSize, 8));
  std::uint64_t const room = file.size() - kSignatureTrailerSize;
  if (length == 0 || length > room)
    return Fail(error, 0, "the signature trailer points outside the file"), std::nullopt;
  return SignatureLayout{static_cast<std::size_t>(room - length), static_cast<std::size_t>(length)};
}

bool SignFile(std::wstring const& input, std::wstring const& output, SigningMaterial const& material,
              Error* error) {
  auto const file = ReadFileBytes(input, error);
  auto const certificatePem = ReadPemFile(material.certificate, error);
  auto const keyPem = ReadPemFile(material.privateKey, error);
  auto const chainPem = ReadPemFile(material.chain, error);
  auto const crlPem = ReadPemFile(material.crls, error);
  if (!file || !certificatePem || !keyPem || !chainPem || !crlPem) return false;
  std::string_view content = *file;
  // A file that already carries a signature is signed over its content only, so signing again
  // replaces the old signature.
  if (auto const layout = FindSignatureLayout(content)) content = content.substr(0, layout->contentSize);

  auto certificateBio = MemoryBio(*certificatePem);
  auto keyBio = MemoryBio(*keyPem);
  CertPtr certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
  KeyPtr key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
  if (!certificate || !key) return FailSsl(error, "cannot read the signer's certificate and key");
  std::string const extraPem = *chainPem + *crlPem;
  // The chain and CRL texts are parsed together; empty text gets an empty stack instead of being
  // parsed.
  InfoStackPtr infos(extraPem.empty() ? sk_X509_INFO_new_null() : ReadPemInfos(extraPem).release());
  CertStackPtr chain(sk_X509_new_null());
  if (!chain || !infos) return FailSsl(error, "cannot read the chain and CRLs");

  // DETACHED keeps the content out of the signature, since the content precedes it in the file.
  // PARTIAL lets CRLs be added before CMS_final signs the content.
  unsigned const flags = CMS_BINARY | CMS_DETACHED | CMS_PARTIAL;
  for (int i = 0; i < sk_X509_INFO_num(infos.get()); ++i)
    if (X509* extra = sk_X509_INFO_value(infos.get(), i)->x509) sk_X509_push(chain.get(), X509_dup(extra));
  CmsPtr cms(CMS_sign(certificate.get(), key.get(), chain.get(), nullptr, flags));
  if (!cms) return FailSsl(error, "cannot sign");
  for (int i = 0; i < sk_X509_INFO_num(infos.get()); ++i)
    if (X509_CRL* crl = sk_X509_INFO_value(infos.get(), i)->crl) CMS_add1_crl(cms.get(), crl);
  auto data = MemoryBio(content);
  if (!data || CMS_final(cms.get(), data.get(), nullptr, flags) != 1) return FailSsl(error, "cannot sign");
  // The time stamp is requested for the single signer only after CMS_final has completed its
  // signer info.
  if (!material.timeStampUrl.empty() &&
      !openssl::AddTimeStamp(sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0),
                             material.timeStampUrl, error))
    return false;

  BioPtr der(BIO_new(BIO_s_mem()));
  if (!der || i2d_CMS_bio(der.get(), cms.get()) != 1) return FailSsl(error, "cannot encode the signature");
  char* bytes = nullptr;
  long const size = BIO_get_mem_data(der.get(), &bytes);
  // Writes the content, the DER signature, its size as 8 little-endian bytes and the magic: the
  // layout FindSignatureLayout reads.
  std::string out(content);
  out.append(bytes, static_cast<std::size_t>(size));
  out += LittleEndian64(static_cast<std::uint64_t>(size));
  out += kSignatureMagic;
  return WriteFileAtomically(output, out, error);
}

// Reads the whole file, then runs the full check: the chain at the time stamp or now, and
// revocation now.
std::optional<SignerIdentity> VerifyCodeSignature(std::wstring const& path, std::string_view extraRootsPem,
                                                  RevocationSource* lists, Error* error) {
  auto const file = ReadFileBytes(path, error);
  if (!file) return std::nullopt;
  return VerifySignedBytes(*file, extraRootsPem, lists, error);
}

std::optional<SignerIdentity> VerifySignedBytes(std::string_view file, std::string_view extraRootsPem,
                                                RevocationSource* lists, Error* error) {
  return CheckSignedBytes(file, extraRootsPem, false, lists, error);
}

// Names who signed a program without asking validity periods or revocation, so an expired or
// revoked signer still yields an identity. The signature must still match, and the chain must
// still reach a trusted root.
std::optional<SignerIdentity> ReadProgramSigner(std::wstring const& path, std::string_view extraRootsPem,
                                                Error* error) {
  auto const file = ReadFileBytes(path, error);
  if (!file) return std::nullopt;
  return CheckSignedBytes(*file, extraRootsPem, true, nullptr, error);
}

}  // namespace platform
