#pragma once
// Revocation of a verified chain against current, verified revocation lists. Inside the OpenSSL backend
// only.
#include <openssl/x509.h>
#include <ctime>

#include "platform/CodeSignature.h"
#include "platform/Error.h"

namespace platform::openssl {

// Checks every certificate of the chain that `context` verified, the trust anchor excepted, against its
// issuer's lists that are current at `now` and verify: those of the context's store (the signature's lists
// included) where there are any, else one that `source` gets. Fails when a certificate has no such list or
// one of them names it.
[[nodiscard]] bool CheckChainRevocation(X509_STORE_CTX* context, RevocationSource* source, std::time_t now,
                                        Error* error);

}  // namespace platform::openssl
