#pragma once
// The revocation lists that the check of a download needs when the trusted store holds none: fetched from the
// distribution points that the signer's certificates name, and kept in the data folder until their next
// update.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodeSignature.h"
#include "platform/Http.h"

namespace update {

// Fetching one list, connecting included, ends after this long; the download is then refused.
inline constexpr std::chrono::seconds kRevocationListDeadline{15};
// A longer list is no list at all.
inline constexpr std::size_t kMaxRevocationListBytes = 4 * 1024 * 1024;

class RevocationListCache final : public platform::RevocationSource {
 public:
  // Lists are kept as files in `folder` (ending in "/", made when the first list is kept); `mediator`
  // must outlive the cache.
  RevocationListCache(std::wstring folder, platform::HttpSessionFactory openSession,
                      platform::HttpMediator const& mediator);

  // The list kept for one of the addresses while it is current, verifies and was not issued before
  // `newestAtHand`, else the first one that the addresses give (plain HTTP is enough: the issuer signs the
  // list), which is then kept.
  std::optional<platform::SourcedRevocationList> CurrentList(
      std::vector<std::wstring> const& addresses, std::string_view issuer,
      std::optional<platform::RevocationListInfo> const& newestAtHand, platform::Error* error) override;

  // The file that keeps the list of an address.
  std::wstring FileFor(std::wstring const& address) const;

 private:
  // The first kept list of the addresses that can stand for `issuer` at `now` and was not issued before
  // `newestAtHand`.
  std::optional<platform::SourcedRevocationList> KeptList(
      std::vector<std::wstring> const& addresses, std::string_view issuer,
      std::optional<platform::RevocationListInfo> const& newestAtHand, std::int64_t now) const;
  std::optional<std::string> Fetch(std::wstring const& address, platform::Error* error) const;
  void Keep(std::wstring const& address, std::string const& list) const;

  std::wstring m_folder;
  platform::HttpSessionFactory m_openSession;
  platform::HttpMediator const& m_mediator;
};

// Where the update keeps revocation lists: the data folder's "crl/".
std::wstring RevocationListFolder();

}  // namespace update
