#pragma once
// What the OpenSSL backends share: owning pointers that free with the library's own function, and DER
// encoding of an object.
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <memory>
#include <string>

namespace platform::openssl {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

inline void FreeBio(BIO* bio) { BIO_free_all(bio); }

using BioPtr = Owned<BIO, FreeBio>;
using CertPtr = Owned<X509, X509_free>;
using KeyPtr = Owned<EVP_PKEY, EVP_PKEY_free>;

// The DER bytes of an object; empty when it cannot be encoded.
template <typename T, int (*Encode)(T const*, unsigned char**)>
std::string Der(T const* object) {
  int const size = Encode(object, nullptr);
  if (size <= 0) return {};
  std::string der(static_cast<std::size_t>(size), '\0');
  auto* out = reinterpret_cast<unsigned char*>(der.data());
  return Encode(object, &out) == size ? der : std::string();
}

}  // namespace platform::openssl
