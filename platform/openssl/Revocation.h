#pragma once
// Revocation of a verified chain against current, verified revocation lists. Inside the OpenSSL backend
// only.
#include <openssl/x509.h>
#include <ctime>

#include "platform/CodeSignature.h"
#include "platform/Error.h"

namespace platform::openssl {

// Checks every certificate of the chain that `context` verified, the trust anchor excepted, against its
// issuer's lists that are current at `now` and verify. Those of the context's store vouch for it, else one
// that `source` gets; the lists `carried` in the signature only refuse. Fails when a certificate has no list
// that vouches, or one of them names it. The debug channel says which list decided.
[[nodiscard]] bool CheckChainRevocation(X509_STORE_CTX* context, STACK_OF(X509_CRL) * carried,
                                        RevocationSource* source, std::time_t now, Error* error);

}  // namespace platform::openssl
