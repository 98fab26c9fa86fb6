#pragma once
// What the OpenSSL backends share: owning pointers that free with the library's own function, memory BIOs,
// DER encoding of an object, and failures that carry OpenSSL's own reason.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Error.h"

namespace platform::openssl {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

inline void FreeBio(BIO* bio) {
  BIO_free_all(bio);
}

using BioPtr = Owned<BIO, FreeBio>;
using CertPtr = Owned<X509, X509_free>;
using KeyPtr = Owned<EVP_PKEY, EVP_PKEY_free>;

// A BIO reading the bytes in place; null for more bytes than a memory BIO can hold (its length is an int).
inline BioPtr MemoryBio(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  return BioPtr(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// Fails with the context and OpenSSL's most recent error, and clears OpenSSL's error queue.
inline bool FailSsl(Error* error, std::string const& context) {
  unsigned long const code = ERR_peek_last_error();
  std::string text = context;
  if (code) {
    char reason[256];
    ERR_error_string_n(code, reason, sizeof reason);
    text += std::string(" (") + reason + ")";
  }
  ERR_clear_error();
  return Fail(error, 0, text);
}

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
