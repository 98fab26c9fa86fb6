/*
 * Supplies revocation lists to the signature check. CurrentList first looks for a kept list among
 * the files in the folder, one per address, that is current, verifies for the issuer and is not
 * older than the one at hand. Otherwise it fetches each address in turn through the injected
 * session factory and mediator, verifies the answer and keeps the first good one. Files are named
 * by the MD5 of the address, so each address always maps to the same file.
 */
#include "update/RevocationLists.h"

#include <ctime>

#include "config/DataFolder.h"
#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "update/FileUtils.h"

namespace update {
namespace {

using namespace std::chrono_literals;

std::wstring Wide(std::string const& text) {
  return platform::FromUtf8(text);
}

// The whole body of a 200 answer, at most kMaxRevocationListBytes.
std::optional<std::string> ReadList(platform::HttpResponse& response, platform::Error* error) {
  // Any status other than 200, redirects and other 2xx codes included, is refused with the status
  // in the reason.
  if (response.StatusCode() != 200)
    return platform::Fail(error, 0, "answered " + std::to_string(response.StatusCode())), std::nullopt;
  std::string body;
  char chunk[16 * 1024];
  for (;;) {
    auto const got = response.Read(chunk, sizeof chunk, error);
    if (!got) return std::nullopt;
    body.append(chunk, *got);
    // The limit is checked after each append, so at most one chunk past kMaxRevocationListBytes is
    // ever held before the list is refused.
    if (body.size() > kMaxRevocationListBytes)
      return platform::Fail(error, 0, "the list is longer than " + std::to_string(kMaxRevocationListBytes) +
                                          " bytes"),
             std::nullopt;
    // A short read ends the body; a read that fills the chunk exactly loops once more, and a later
    // read of 0 bytes ends it too.
    if (*got < sizeof chunk) return body;
  }
}

}  // namespace

RevocationListCache::RevocationListCache(std::wstring folder, platform::HttpSessionFactory openSession,
                                         platform::HttpMediator const& mediator)
    : m_folder(std::move(folder)), m_openSession(std::move(openSession)), m_mediator(mediator) {}

std::wstring RevocationListCache::FileFor(std::wstring const& address) const {
  // The address is hashed from its UTF-8 bytes, giving m_folder + 32 hex digits + ".crl"; nothing
  // is inserted between, so m_folder must end in "/".
  return m_folder + GetBytesMd5(platform::ToUtf8(address)) + L".crl";
}

std::optional<std::string> RevocationListCache::Fetch(std::wstring const& address,
                                                      platform::Error* error) const {
  try {
    auto session =
        m_openSession(m_mediator, {.connectTimeout = 5000ms, .totalTimeout = kRevocationListDeadline});
    auto response = session->OpenUrl(address, error);
    if (!response) return std::nullopt;
    return ReadList(*response, error);
  } catch (std::exception const& e) {
    // An exception from opening the session or reading becomes an ordinary failure, so CurrentList
    // still tries the next address.
    return platform::Fail(error, 0, e.what()), std::nullopt;
  }
}

std::optional<platform::SourcedRevocationList> RevocationListCache::KeptList(
    std::vector<std::wstring> const& addresses, std::string_view issuer,
    std::optional<platform::RevocationListInfo> const& newestAtHand, std::int64_t now) const {
  for (auto const& address : addresses) {
    auto kept = platform::ReadFileBytes(FileFor(address));
    // A missing or unreadable file, or one that CheckRevocationList rejects for this issuer at
    // `now`, is skipped.
    auto const info = kept ? platform::CheckRevocationList(*kept, issuer, now) : std::nullopt;
    if (!info) continue;
    // The signature carries a newer list: the kept one may miss a revocation that the issuer published since.
    if (newestAtHand && platform::IssuedBefore(*info, *newestAtHand)) {
      platform::OutputDebugString(L"update: the revocation list of " + address +
                                  L" is kept but older than the one at hand");
      continue;
    }
    platform::OutputDebugString(L"update: the revocation list of " + address + L" is kept and current");
    return platform::SourcedRevocationList{std::move(*kept), L"kept " + address};
  }
  return std::nullopt;
}

void RevocationListCache::Keep(std::wstring const& address, std::string const& list) const {
  platform::Error error;
  // Preset because CreateDirectoryWithParents reports no error of its own; a failed creation still
  // logs this reason.
  error.message = "cannot make " + platform::ToUtf8(m_folder);
  // A list that cannot be kept (a read-only data folder) still serves this check.
  if (!platform::CreateDirectoryWithParents(m_folder) ||
      !platform::WriteFileAtomically(FileFor(address), list, &error))
    platform::OutputDebugString(L"update: the revocation list is not kept: " + Wide(error.message));
}

std::optional<platform::SourcedRevocationList> RevocationListCache::CurrentList(
    std::vector<std::wstring> const& addresses, std::string_view issuer,
    std::optional<platform::RevocationListInfo> const& newestAtHand, platform::Error* error) {
  // One clock reading serves both the kept and the fetched lists, so both are judged at the same
  // moment.
  std::int64_t const now = std::time(nullptr);
  // A usable kept list answers without any network access.
  if (auto kept = KeptList(addresses, issuer, newestAtHand, now)) return kept;
  std::string reasons;
  for (auto const& address : addresses) {
    platform::Error why;
    auto list = Fetch(address, &why);
    // A fetched list must pass the same check as a kept one; `why` carries the reason from either
    // the fetch or the check.
    if (list && platform::CheckRevocationList(*list, issuer, now, &why)) {
      platform::OutputDebugString(L"update: fetched the revocation list of " + address);
      Keep(address, *list);
      return platform::SourcedRevocationList{std::move(*list), L"fetched " + address};
    }
    reasons += (reasons.empty() ? "" : "; ") + platform::ToUtf8(address) + ": " + why.message;
  }
  // Reached when every address failed; with no addresses the reason is empty.
  return platform::Fail(error, 0, reasons), std::nullopt;
}

std::wstring RevocationListFolder() {
  return config::GetDataFolder() + L"crl/";
}

}  // namespace update
