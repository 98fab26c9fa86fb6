// Revocation lists: which certificate of a chain needs one, whether a list can stand for its issuer now,
// and whether it names the certificate.
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <string>
#include <vector>

#include "Revocation.h"
#include "Shared.h"
#include "platform/Debug.h"
#include "platform/Text.h"

namespace platform::openssl {
namespace {

using CrlPtr = Owned<X509_CRL, X509_CRL_free>;
using IssuingPointPtr = Owned<ISSUING_DIST_POINT, ISSUING_DIST_POINT_free>;
using PointsPtr = Owned<CRL_DIST_POINTS, CRL_DIST_POINTS_free>;
using IntegerPtr = Owned<ASN1_INTEGER, ASN1_INTEGER_free>;
using NumberPtr = Owned<BIGNUM, BN_free>;

void FreeCrlStack(STACK_OF(X509_CRL) * crls) {
  sk_X509_CRL_pop_free(crls, X509_CRL_free);
}
using CrlStackPtr = Owned<STACK_OF(X509_CRL), FreeCrlStack>;

CrlPtr ReadList(std::string_view bytes) {
  auto bio = MemoryBio(bytes);
  if (!bio) return nullptr;
  CrlPtr list(bytes.starts_with("-----") ? PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, nullptr)
                                         : d2i_X509_CRL_bio(bio.get(), nullptr));
  ERR_clear_error();
  return list;
}

std::string NameText(X509_NAME const* name) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253) < 0) return "?";
  char* text = nullptr;
  long const size = BIO_get_mem_data(bio.get(), &text);
  return std::string(text, static_cast<std::size_t>(size));
}

// The URIs of the full names in a list of general names.
void AddUris(GENERAL_NAMES const* names, std::vector<std::string>& uris) {
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names); ++i) {
    GENERAL_NAME const* name = sk_GENERAL_NAME_value(names, i);
    if (name->type != GEN_URI) continue;
    ASN1_IA5STRING const* uri = name->d.uniformResourceIdentifier;
    uris.emplace_back(reinterpret_cast<char const*>(uri->data), static_cast<std::size_t>(uri->length));
  }
}

// The addresses where the certificate's issuer publishes the list that covers it (its CRL distribution
// points; a point whose list another authority issues is left out).
std::vector<std::string> DistributionPoints(X509* certificate) {
  std::vector<std::string> uris;
  PointsPtr points(static_cast<CRL_DIST_POINTS*>(
      X509_get_ext_d2i(certificate, NID_crl_distribution_points, nullptr, nullptr)));
  for (int i = 0; points && i < sk_DIST_POINT_num(points.get()); ++i) {
    DIST_POINT const* point = sk_DIST_POINT_value(points.get(), i);
    if (point->CRLissuer || !point->distpoint || point->distpoint->type != 0) continue;
    AddUris(point->distpoint->name.fullname, uris);
  }
  return uris;
}

// Why a list cannot stand for `issuer` at `now`; empty when it can.
std::string Unusable(X509_CRL* list, X509* issuer, std::time_t now) {
  if (X509_NAME_cmp(X509_CRL_get_issuer(list), X509_get_subject_name(issuer)) != 0)
    return "the list is another authority's";
  X509_check_purpose(issuer, -1, 0);  // caches the extensions
  if ((X509_get_extension_flags(issuer) & EXFLAG_KUSAGE) && !(X509_get_key_usage(issuer) & KU_CRL_SIGN))
    return "its issuer may not sign revocation lists";
  EVP_PKEY* key = X509_get0_pubkey(issuer);
  if (!key || X509_CRL_verify(list, key) != 1) {
    ERR_clear_error();
    return "the list's signature does not verify";
  }
  ASN1_TIME const* issued = X509_CRL_get0_lastUpdate(list);
  ASN1_TIME const* next = X509_CRL_get0_nextUpdate(list);
  if (!issued || X509_cmp_time(issued, &now) != -1) return "the list is not valid yet";
  if (!next) return "the list names no next update";
  if (X509_cmp_time(next, &now) != 1) return "the list is out of date";
  // A delta list (always critical) holds only the changes since another list.
  for (int i = 0; i < X509_CRL_get_ext_count(list); ++i) {
    X509_EXTENSION* extension = X509_CRL_get_ext(list, i);
    if (X509_EXTENSION_get_critical(extension) &&
        OBJ_obj2nid(X509_EXTENSION_get_object(extension)) != NID_issuing_distribution_point)
      return "the list carries a critical extension that is not understood";
  }
  return {};
}

// Whether the list covers the certificate: a list that names its own distribution point covers only the
// certificates of that point, of the kind it names, for every reason.
bool Covers(X509_CRL* list, X509* certificate, std::vector<std::string> const& points) {
  int found = 0;
  IssuingPointPtr scope(static_cast<ISSUING_DIST_POINT*>(
      X509_CRL_get_ext_d2i(list, NID_issuing_distribution_point, &found, nullptr)));
  if (!scope) return found == -1;  // -1: no such extension; else it cannot be read or is there twice
  bool const authority = X509_check_ca(certificate) != 0;
  if (scope->onlysomereasons || scope->indirectCRL || scope->onlyattr || (scope->onlyuser && authority) ||
      (scope->onlyCA && !authority))
    return false;
  if (!scope->distpoint) return true;
  if (scope->distpoint->type != 0) return false;
  std::vector<std::string> named;
  AddUris(scope->distpoint->name.fullname, named);
  for (auto const& uri : named)
    for (auto const& point : points)
      if (uri == point) return true;
  return false;
}

// A list that can stand for its issuer now and covers the certificate, where it came from ("store <issuer>",
// "carried <issuer>", "kept <address>", "fetched <address>"), and whether it may vouch for the certificate.
struct HeldList {
  CrlPtr list;
  std::string origin;
  bool vouches = false;
};

// The list's CRL number; null when it carries none.
NumberPtr CrlNumber(X509_CRL* list) {
  IntegerPtr number(static_cast<ASN1_INTEGER*>(X509_CRL_get_ext_d2i(list, NID_crl_number, nullptr, nullptr)));
  return NumberPtr(number ? ASN1_INTEGER_to_BN(number.get(), nullptr) : nullptr);
}

std::int64_t Seconds(ASN1_TIME const* time) {
  std::tm fields{};
  return time && ASN1_TIME_to_tm(time, &fields) == 1 ? static_cast<std::int64_t>(timegm(&fields)) : 0;
}

RevocationListInfo InfoOf(X509_CRL* list) {
  RevocationListInfo info{
      {}, Seconds(X509_CRL_get0_lastUpdate(list)), Seconds(X509_CRL_get0_nextUpdate(list))};
  if (NumberPtr number = CrlNumber(list)) {
    info.number.resize(static_cast<std::size_t>(BN_num_bytes(number.get())));
    BN_bn2bin(number.get(), reinterpret_cast<unsigned char*>(info.number.data()));
  }
  return info;
}

// "kept http://...crl, number 4098", or with the this update where the list carries no number.
std::string Describe(HeldList const& held) {
  if (NumberPtr number = CrlNumber(held.list.get())) {
    char* digits = BN_bn2dec(number.get());
    std::string text = held.origin + ", number " + (digits ? digits : "?");
    OPENSSL_free(digits);
    return text;
  }
  BioPtr bio(BIO_new(BIO_s_mem()));
  char* text = nullptr;
  if (!bio || ASN1_TIME_print(bio.get(), X509_CRL_get0_lastUpdate(held.list.get())) != 1)
    return held.origin + ", no number";
  long const size = BIO_get_mem_data(bio.get(), &text);
  return held.origin + ", this update " + std::string(text, static_cast<std::size_t>(size));
}

// Adds the lists of `lists` that can stand for the issuer now and cover the certificate.
void AddUsable(STACK_OF(X509_CRL) * lists, X509* certificate, X509* issuer,
               std::vector<std::string> const& points, std::time_t now, std::string const& origin,
               bool vouches, std::vector<HeldList>& held) {
  for (int i = 0; lists && i < sk_X509_CRL_num(lists); ++i) {
    X509_CRL* list = sk_X509_CRL_value(lists, i);
    if (!Unusable(list, issuer, now).empty() || !Covers(list, certificate, points)) continue;
    X509_CRL_up_ref(list);
    held.push_back({CrlPtr(list), origin, vouches});
  }
}

// The newest of the lists (by IssuedBefore), of those that may vouch only when asked; null when none.
HeldList const* Newest(std::vector<HeldList> const& lists, bool vouchingOnly) {
  HeldList const* newest = nullptr;
  for (auto const& held : lists)
    if ((held.vouches || !vouchingOnly) &&
        (!newest || IssuedBefore(InfoOf(newest->list.get()), InfoOf(held.list.get()))))
      newest = &held;
  return newest;
}

// A list from the source, which vouches; nullopt with the reason when none can be had or it cannot stand.
std::optional<HeldList> FetchedList(RevocationSource* source, X509* certificate, X509* issuer,
                                    std::vector<std::string> const& points, HeldList const* newestAtHand,
                                    std::time_t now, std::string& why) {
  if (!source) return why = "none is at hand", std::nullopt;
  if (points.empty()) return why = "the certificate names no distribution point", std::nullopt;
  std::vector<std::wstring> addresses;
  for (auto const& point : points) addresses.push_back(FromUtf8(point));
  std::optional<RevocationListInfo> atHand;
  if (newestAtHand) atHand = InfoOf(newestAtHand->list.get());
  Error error;
  auto const sourced = source->CurrentList(addresses, Der<X509, i2d_X509>(issuer), atHand, &error);
  if (!sourced) return why = error.message, std::nullopt;
  CrlPtr list = ReadList(sourced->list);
  if (!list) return why = "the list cannot be read", std::nullopt;
  if (why = Unusable(list.get(), issuer, now); !why.empty()) return std::nullopt;
  if (!Covers(list.get(), certificate, points))
    return why = "the list does not cover the certificate", std::nullopt;
  return HeldList{std::move(list), ToUtf8(sourced->origin), true};
}

bool Names(HeldList const& held, X509* certificate) {
  X509_REVOKED* entry = nullptr;
  return X509_CRL_get0_by_cert(held.list.get(), &entry, certificate) == 1;
}

// Checks one certificate of the chain against its issuer's lists: every list at hand may refuse it, the
// newest of the store's vouches for it, else one from the source. `name` is said after "certificate
// revoked" (empty for the signer).
bool CheckCertificate(X509_STORE_CTX* context, STACK_OF(X509_CRL) * carried, X509* certificate, X509* issuer,
                      RevocationSource* source, std::time_t now, std::string const& name, Error* error) {
  auto const points = DistributionPoints(certificate);
  std::string const subject = NameText(X509_get_subject_name(certificate));
  std::string const issuerName = NameText(X509_get_subject_name(issuer));
  CrlStackPtr stored(X509_STORE_CTX_get1_crls(context, X509_get_issuer_name(certificate)));
  ERR_clear_error();
  std::vector<HeldList> atHand;
  AddUsable(stored.get(), certificate, issuer, points, now, "store " + issuerName, true, atHand);
  AddUsable(carried, certificate, issuer, points, now, "carried " + issuerName, false, atHand);
  auto const decided = [&](HeldList const& held) {
    OutputDebugString(L"code signature: the revocation list that decides for " + FromUtf8(subject) + L": " +
                      FromUtf8(Describe(held)));
  };
  for (auto const& held : atHand)
    if (Names(held, certificate))
      return decided(held), Fail(error, 0, "the signer is not trusted: certificate revoked" + name);
  if (HeldList const* vouching = Newest(atHand, true)) return decided(*vouching), true;
  std::string why;
  auto const fetched = FetchedList(source, certificate, issuer, points, Newest(atHand, false), now, why);
  if (!fetched)
    return Fail(error, 0,
                "the signer is not trusted: no current revocation list for " + subject + ": " + why);
  decided(*fetched);
  if (Names(*fetched, certificate))
    return Fail(error, 0, "the signer is not trusted: certificate revoked" + name);
  return true;
}

}  // namespace

bool CheckChainRevocation(X509_STORE_CTX* context, STACK_OF(X509_CRL) * carried, RevocationSource* source,
                          std::time_t now, Error* error) {
  STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context);
  int const length = chain ? sk_X509_num(chain) : 0;
  for (int depth = 0; depth + 1 < length; ++depth) {
    X509* certificate = sk_X509_value(chain, depth);
    std::string const name = depth ? " (" + NameText(X509_get_subject_name(certificate)) + ")" : "";
    if (!CheckCertificate(context, carried, certificate, sk_X509_value(chain, depth + 1), source, now, name,
                          error))
      return false;
  }
  return true;
}

}  // namespace platform::openssl

namespace platform {

bool IssuedBefore(RevocationListInfo const& list, RevocationListInfo const& other) {
  if (list.number.empty() || other.number.empty()) return list.thisUpdate < other.thisUpdate;
  if (list.number.size() != other.number.size()) return list.number.size() < other.number.size();
  return list.number < other.number;
}

std::optional<RevocationListInfo> CheckRevocationList(std::string_view list, std::string_view issuer,
                                                      std::int64_t now, Error* error) {
  using namespace openssl;
  auto const* der = reinterpret_cast<unsigned char const*>(issuer.data());
  CertPtr authority(d2i_X509(nullptr, &der, static_cast<long>(issuer.size())));
  if (!authority) return FailSsl(error, "the issuer's certificate cannot be read"), std::nullopt;
  CrlPtr crl = ReadList(list);
  if (!crl) return Fail(error, 0, "the list cannot be read"), std::nullopt;
  if (auto const why = Unusable(crl.get(), authority.get(), static_cast<std::time_t>(now)); !why.empty())
    return Fail(error, 0, why), std::nullopt;
  return InfoOf(crl.get());
}

}  // namespace platform
