// RFC 3161 time stamps: the request and the token in the signature, and a small authority for tests.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ts.h>
#include <cstdint>
#include <limits>
#include <memory>

#include "Shared.h"
#include "TimeStamp.h"
#include "platform/CodeSignature.h"
#include "platform/Files.h"
#include "platform/Http.h"

namespace platform::openssl {
namespace {

using RequestPtr = Owned<TS_REQ, TS_REQ_free>;
using ResponsePtr = Owned<TS_RESP, TS_RESP_free>;
using VerifyPtr = Owned<TS_VERIFY_CTX, TS_VERIFY_CTX_free>;
using TokenPtr = Owned<PKCS7, PKCS7_free>;
using InfoPtr = Owned<TS_TST_INFO, TS_TST_INFO_free>;
using ImprintPtr = Owned<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free>;
using AlgorithmPtr = Owned<X509_ALGOR, X509_ALGOR_free>;
using IntegerPtr = Owned<ASN1_INTEGER, ASN1_INTEGER_free>;
using BigNumberPtr = Owned<BIGNUM, BN_free>;
using ResponseContextPtr = Owned<TS_RESP_CTX, TS_RESP_CTX_free>;
using ObjectPtr = Owned<ASN1_OBJECT, ASN1_OBJECT_free>;

// Builds an RFC 3161 request over the SHA-256 of the signer's signature value, with a random
// 64-bit nonce, asking the authority to include its certificate so the token can later be chained
// to a root; null when any step fails.
RequestPtr MakeRequest(ASN1_OCTET_STRING const* signature) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(signature->data, static_cast<std::size_t>(signature->length), digest, &size, EVP_sha256(),
                 nullptr) != 1)
    return nullptr;
  RequestPtr request(TS_REQ_new());
  ImprintPtr imprint(TS_MSG_IMPRINT_new());
  AlgorithmPtr algorithm(X509_ALGOR_new());
  unsigned char random[8];
  // The nonce is 8 random bytes turned into a BIGNUM and then an ASN1_INTEGER; if RAND_bytes
  // fails, nonce stays null and the request is refused below.
  BigNumberPtr number(RAND_bytes(random, sizeof random) == 1 ? BN_bin2bn(random, sizeof random, nullptr)
                                                             : nullptr);
  IntegerPtr nonce(number ? BN_to_ASN1_INTEGER(number.get(), nullptr) : nullptr);
  // The imprint and request setters copy their arguments, so each local owner still frees its own
  // object; version 1 is the only version RFC 3161 defines.
  if (!request || !imprint || !algorithm || !nonce ||
      X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr) != 1 ||
      TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get()) != 1 ||
      TS_MSG_IMPRINT_set_msg(imprint.get(), digest, static_cast<int>(size)) != 1 ||
      TS_REQ_set_version(request.get(), 1) != 1 ||
      TS_REQ_set_msg_imprint(request.get(), imprint.get()) != 1 ||
      TS_REQ_set_nonce(request.get(), nonce.get()) != 1 || TS_REQ_set_cert_req(request.get(), 1) != 1)
    return nullptr;
  return request;
}

// Time callback for the test authority: reports the whole second that `data` points to, so a stamp
// can be made at a chosen instant.
int FixedTime(TS_RESP_CTX*, void* data, long* seconds, long* microseconds) {
  *seconds = static_cast<long>(*static_cast<std::int64_t const*>(data));
  *microseconds = 0;
  return 1;
}

}  // namespace

// Requests a stamp over the signer's current signature value, posts it over HTTP, checks the
// answer against the request and stores the token as an unsigned attribute, so it must run after
// the signature is computed.
bool AddTimeStamp(CMS_SignerInfo* signer, std::wstring const& url, Error* error) {
  RequestPtr const request(MakeRequest(CMS_SignerInfo_get0_signature(signer)));
  std::string const requestDer = request ? Der<TS_REQ, i2d_TS_REQ>(request.get()) : std::string();
  // An empty DER covers both a request that could not be built and one that could not be encoded.
  if (requestDer.empty()) return FailSsl(error, "cannot make the time-stamp request");
  auto const answer = HttpPost(url, "application/timestamp-query", requestDer, error);
  if (!answer) return false;
  auto const* in = reinterpret_cast<unsigned char const*>(answer->data());
  ResponsePtr response(d2i_TS_RESP(nullptr, &in, static_cast<long>(answer->size())));
  // The answer must be granted, and be about this request (imprint and nonce).
  VerifyPtr check(response ? TS_REQ_to_TS_VERIFY_CTX(request.get(), nullptr) : nullptr);
  if (!check) return FailSsl(error, "the time-stamping authority's answer cannot be read");
  // The token's signature and chain are not checked here; VerifiedTimeStamp checks them when the
  // signature is verified.
  TS_VERIFY_CTX_set_flags(check.get(), TS_VFY_VERSION | TS_VFY_IMPRINT | TS_VFY_NONCE);
  if (TS_RESP_verify_response(check.get(), response.get()) != 1)
    return FailSsl(error, "the time-stamping authority's answer does not fit the request");
  std::string const token = Der<PKCS7, i2d_PKCS7>(TS_RESP_get_token(response.get()));
  // The token is stored as the single SEQUENCE value of the timeStampToken attribute, the shape
  // VerifiedTimeStamp insists on.
  if (token.empty() || CMS_unsigned_add1_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE,
                                                     token.data(), static_cast<int>(token.size())) != 1)
    return FailSsl(error, "cannot add the time stamp");
  return true;
}

// Presence only; the token is neither parsed nor verified.
bool HasTimeStamp(CMS_SignerInfo* signer) {
  return CMS_unsigned_get_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, -1) >= 0;
}

// The store is owned by the verify context once set; if the context cannot be made, the store is
// freed here so ownership passes on every path.
std::optional<std::time_t> VerifiedTimeStamp(CMS_SignerInfo* signer, X509_STORE* store, Error* error) {
  VerifyPtr check(TS_VERIFY_CTX_new());
  if (!check) return X509_STORE_free(store), FailSsl(error, "cannot check the time stamp"), std::nullopt;
  TS_VERIFY_CTX_set_store(check.get(), store);
  int const at = CMS_unsigned_get_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, -1);
  if (at < 0) return Fail(error, 0, "the signature carries no time stamp"), std::nullopt;
  // One stamp, as one value of the one attribute.
  X509_ATTRIBUTE* attribute = CMS_unsigned_get_attr(signer, at);
  ASN1_TYPE* value = X509_ATTRIBUTE_count(attribute) == 1 ? X509_ATTRIBUTE_get0_type(attribute, 0) : nullptr;
  // The search resumed after `at` rejects a signer carrying a second timeStampToken attribute, so
  // exactly one stamp is ever considered.
  if (!value || value->type != V_ASN1_SEQUENCE ||
      CMS_unsigned_get_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, at) >= 0)
    return Fail(error, 0, "the time stamp cannot be read"), std::nullopt;
  auto const* in = value->value.sequence->data;
  TokenPtr token(d2i_PKCS7(nullptr, &in, value->value.sequence->length));
  if (!token) return FailSsl(error, "the time stamp cannot be read"), std::nullopt;
  ASN1_OCTET_STRING const* signature = CMS_SignerInfo_get0_signature(signer);
  // The signature bytes are the data the token's imprint must match: TS_VFY_DATA hashes them with
  // the imprint's algorithm and compares.
  BioPtr data(BIO_new_mem_buf(signature->data, signature->length));
  if (!data) return FailSsl(error, "cannot check the time stamp"), std::nullopt;
  // The context takes the BIO over, so ownership is released here.
  TS_VERIFY_CTX_set_data(check.get(), data.release());
  TS_VERIFY_CTX_set_flags(check.get(), TS_VFY_VERSION | TS_VFY_SIGNATURE | TS_VFY_DATA);
  if (TS_RESP_verify_token(check.get(), token.get()) != 1)
    return FailSsl(error, "the time stamp does not verify"), std::nullopt;
  InfoPtr info(PKCS7_to_TS_TST_INFO(token.get()));
  std::tm time{};
  if (!info || ASN1_TIME_to_tm(TS_TST_INFO_get_time(info.get()), &time) != 1)
    return FailSsl(error, "the time stamp carries no time"), std::nullopt;
  // The generalized time is read as broken-down UTC and converted with timegm, giving seconds
  // since the epoch.
  return ::timegm(&time);
}

}  // namespace platform::openssl

namespace platform {

// A small test authority: reads its PEM certificate and key from files, signs SHA-256 responses
// under a fixed policy, and returns the DER answer, optionally stamped at the time `at` instead of
// the clock.
std::optional<std::string> AnswerTimeStampRequest(std::string_view request,
                                                  TimeStampAuthority const& authority,
                                                  std::optional<std::int64_t> at, Error* error) {
  auto const certificatePem = ReadFileBytes(authority.certificate, error);
  // The key is read only when the certificate was; either failure leaves the error as
  // ReadFileBytes set it.
  auto const keyPem = certificatePem ? ReadFileBytes(authority.privateKey, error) : std::nullopt;
  if (!keyPem) return std::nullopt;
  using namespace openssl;
  BioPtr certificateBio = MemoryBio(*certificatePem);
  BioPtr keyBio = MemoryBio(*keyPem);
  CertPtr certificate(certificateBio ? PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr)
                                     : nullptr);
  KeyPtr key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!certificate || !key)
    return FailSsl(error, "cannot read the authority's certificate and key"), std::nullopt;
  ResponseContextPtr context(TS_RESP_CTX_new());
  ObjectPtr policy(OBJ_txt2obj("1.3.6.1.4.1.99999.3161.1", 1));  // a policy of the throw-away authority
  if (!context || !policy || TS_RESP_CTX_set_signer_cert(context.get(), certificate.get()) != 1 ||
      TS_RESP_CTX_set_signer_key(context.get(), key.get()) != 1 ||
      TS_RESP_CTX_set_def_policy(context.get(), policy.get()) != 1 ||
      TS_RESP_CTX_add_md(context.get(), EVP_sha256()) != 1 ||
      TS_RESP_CTX_set_signer_digest(context.get(), EVP_sha256()) != 1)
    return FailSsl(error, "cannot set up the authority"), std::nullopt;
  // stampTime lives until this function returns, so the callback's pointer stays valid while the
  // response is made; without `at` the library's own clock is used.
  std::int64_t stampTime = at.value_or(0);
  if (at) TS_RESP_CTX_set_time_cb(context.get(), FixedTime, &stampTime);
  // Checked here to give its own message; MemoryBio would otherwise just return null for a length
  // beyond int.
  if (request.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return Fail(error, 0, "the request is too large"), std::nullopt;
  BioPtr requestBio = MemoryBio(request);
  ResponsePtr response(requestBio ? TS_RESP_create_response(context.get(), requestBio.get()) : nullptr);
  if (!response) return FailSsl(error, "cannot answer the request"), std::nullopt;
  std::string der = Der<TS_RESP, i2d_TS_RESP>(response.get());
  if (der.empty()) return FailSsl(error, "cannot encode the answer"), std::nullopt;
  return der;
}

}  // namespace platform
