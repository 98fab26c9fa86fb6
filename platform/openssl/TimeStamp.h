#pragma once
// RFC 3161 time stamps on a CMS signer: asked for when signing, checked when verifying. Inside the
// OpenSSL backend only.
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <ctime>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace platform::openssl {

// Asks the time-stamping authority at `url` for a stamp over the signer's signature value and carries
// the token in the signer's unsigned attributes.
[[nodiscard]] bool AddTimeStamp(CMS_SignerInfo* signer, std::wstring const& url, Error* error);

// Whether the signer carries a time stamp at all.
bool HasTimeStamp(CMS_SignerInfo* signer);

// The time of the signer's time stamp once the stamp is verified: over this signer's signature value, by an
// authority whose chain reaches a root of `store` (taken over) and that is allowed to stamp; nullopt with
// the reason otherwise.
std::optional<std::time_t> VerifiedTimeStamp(CMS_SignerInfo* signer, X509_STORE* store, Error* error);

}  // namespace platform::openssl
