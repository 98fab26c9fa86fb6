// The revocation lists that the check of a download needs: fetched from the distribution point that the
// signer's certificate names (a host that the demo platform plays, reached through it as the HTTP proxy),
// kept in the data folder until their next update, and the download refused when no current list can be had.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "TempFolder.h"
#include "UpdateFixture.h"
#include "platform/Text.h"
#include "update/RevocationLists.h"

namespace updatetest {
namespace {

// Whether the debug channel's text holds a line with this text.
testing::AssertionResult Says(std::string const& debug, std::string const& text) {
  if (debug.find(text) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the debug channel says no \"" << text << "\" in:\n" << debug;
}

constexpr char kDistributionPoint[] = "http://crl.diduda-vx.test/pki/root.crl";

std::string Offered(std::string const& name) {
  return testsupport::ReadBytes(std::filesystem::path(VX_DEMO_OFFERS) / name);
}

std::string Pki(std::string const& name) {
  return testsupport::ReadBytes(std::filesystem::path(VX_TEST_PKI_DIR) / name);
}

// A loopback port that is bound but never listens: every connection to it is refused.
class ClosedPort {
 public:
  ClosedPort() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    m_url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }
  ~ClosedPort() { ::close(m_fd); }
  ClosedPort(ClosedPort const&) = delete;
  ClosedPort& operator=(ClosedPort const&) = delete;
  std::string const& url() const { return m_url; }

 private:
  int m_fd;
  std::string m_url;
};

class Revocation : public UpdateService {
 protected:
  // How often the distribution point was asked since the demo platform's last reset.
  static int Fetches() {
    std::istringstream lines(Demo().Requests());
    int count = 0;
    for (std::string line; std::getline(lines, line);)
      count += line.starts_with(std::string(kDistributionPoint) + "\t");
    return count;
  }
  // The files of the folder where the update keeps lists.
  static std::vector<std::filesystem::path> KeptFiles() {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(RevocationListFolder()))
      for (auto const& entry : std::filesystem::directory_iterator(RevocationListFolder()))
        files.push_back(entry.path());
    return files;
  }
  // The file where the update keeps the list of the distribution point.
  static std::filesystem::path KeptFile() {
    platform::HttpMediator const mediator;
    update::RevocationListCache const cache(update::RevocationListFolder(), platform::OpenHttpSession,
                                            mediator);
    return platform::ToUtf8(cache.FileFor(Wide(kDistributionPoint)));
  }
  static std::vector<std::string> Kept() {
    std::vector<std::string> lists;
    for (auto const& file : KeptFiles()) lists.push_back(testsupport::ReadBytes(file));
    return lists;
  }
  // One check; gives what it said on the debug channel.
  std::string Check() {
    testing::internal::CaptureStderr();
    update::CheckForUpdate(RecordingHooks());
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(Revocation, TheListIsFetchedOnceAndKeptUntilItsNextUpdate) {
  // The store holds the root alone: the list comes from the distribution point.
  EXPECT_EQ(testsupport::ReadBytes(VX_TRUST_FILE).find("X509 CRL"), std::string::npos);
  EXPECT_TRUE(Says(Check(), "update: fetched the revocation list of " + std::string(kDistributionPoint)));
  EXPECT_EQ(m_handOffs.size(), 1u);
  EXPECT_EQ(Fetches(), 1);
  EXPECT_EQ(KeptFiles(), std::vector<std::filesystem::path>{KeptFile()});
  EXPECT_EQ(Kept(), std::vector<std::string>{Offered("root.crl")});

  // While it is current, the kept list serves the next check.
  Demo().Reset();
  EXPECT_TRUE(Says(Check(), "update: the revocation list of " + std::string(kDistributionPoint) +
                                 " is kept and current"));
  EXPECT_EQ(m_handOffs.size(), 2u);
  EXPECT_EQ(Fetches(), 0);

  // Past its next update it is fetched again, and the new one kept.
  testsupport::WriteBytes(KeptFile(), Offered("root-expired.crl"));
  Demo().Reset();
  Check();
  EXPECT_EQ(m_handOffs.size(), 3u);
  EXPECT_EQ(Fetches(), 1);
  EXPECT_EQ(Kept(), std::vector<std::string>{Offered("root.crl")});
}

// Refusing is always safe: a list that cannot be had is no proof that nothing was revoked.
TEST_F(Revocation, WithoutACurrentListTheDownloadIsRefused) {
  ClosedPort const closed;
  struct Case {
    std::string name;
    bool unreachable;
    std::map<std::string, std::string> served;
    bool keptOutOfDate;
    std::string why;
  };
  Case const cases[] = {
      {"unreachable", true, {}, false, "Couldn't connect to server"},
      {"unreachable, the kept list out of date", true, {}, true, "Couldn't connect to server"},
      {"not found", false, {{"status", "404"}}, false, "answered 404"},
      {"out of date", false, {{"crl", "expired"}}, false, "the list is out of date"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.unreachable) UseDistributionPointProxy(closed.url());
    if (!c.served.empty()) Demo().Control("pki", c.served);
    if (c.keptOutOfDate) {
      std::filesystem::create_directories(RevocationListFolder());
      testsupport::WriteBytes(KeptFile(), Offered("root-expired.crl"));
    }
    std::string const debug = Check();
    EXPECT_TRUE(Says(debug, "update: the download is not started: the signer is not trusted: no current "
                                 "revocation list for CN=Diduda Vx throw-away signer: " +
                                 std::string(kDistributionPoint) + ": "));
    EXPECT_TRUE(Says(debug, c.why));
    EXPECT_FALSE(std::filesystem::exists(TempExe()));
    EXPECT_EQ(Kept(), c.keptOutOfDate ? std::vector<std::string>{Offered("root-expired.crl")}
                                      : std::vector<std::string>{});
  }
  EXPECT_TRUE(m_handOffs.empty());
}

// A newer build signed with a revoked certificate of the publisher's own name, while the store holds no list.
TEST_F(Revocation, ARevokedCertificateOfThePublisherIsRefused) {
  Demo().Control("update", {{"offer", "revoked"}});
  EXPECT_TRUE(Says(Check(),
              "update: the download is not started: the signer is not trusted: certificate revoked"));
  EXPECT_EQ(Fetches(), 1);
  // The kept list refuses it just as well.
  Demo().Reset();
  Demo().Control("update", {{"offer", "revoked"}});
  EXPECT_TRUE(Says(Check(),
              "update: the download is not started: the signer is not trusted: certificate revoked"));
  EXPECT_EQ(Fetches(), 0);
  EXPECT_TRUE(m_handOffs.empty());
  EXPECT_FALSE(std::filesystem::exists(TempExe()));
}

// A list that the signature carries was chosen by whoever signed, from any the issuer ever published: it
// may refuse, but only a current list from the distribution point (kept or fetched) or the store vouches.
// The root's lists are numbered 4096 (before the revocation), 4097 (out of date) and 4098 (current).
TEST_F(Revocation, AListTheSignatureCarriesMayRefuseButNeverVouches) {
  ClosedPort const closed;
  std::string const decides = "the revocation list that decides for CN=Diduda Vx throw-away signer: ";
  std::string const fetched = decides + "fetched " + kDistributionPoint + ", number 4098";
  std::string const kept = decides + "kept " + kDistributionPoint + ", number 4098";
  std::string const revoked =
      "update: the download is not started: the signer is not trusted: certificate revoked";
  std::string const none =
      "update: the download is not started: the signer is not trusted: no current "
      "revocation list for CN=Diduda Vx throw-away signer: ";
  std::string const current = Pki("crl.der");
  std::string const beforeRevocation = Pki("crl-before-revocation.pem");
  struct Case {
    std::string name;
    std::string offer;
    bool pointUp;         // the distribution point answers with the current list
    std::string kept;     // the list kept in crl/ before the check
    std::string store;    // a CRL file of the PKI beside the trusted root
    std::string verdict;  // "handed off", or what the debug channel says
    std::string decided;  // the debug channel's line on the list that decided
    int fetches;
    std::string keptAfter;
  };
  Case const cases[] = {
      {"no list anywhere", "good", false, {}, {}, none, {}, 0, {}},
      {"the current list carried, the point answering",
       "good-carrying-list",
       true,
       {},
       {},
       "handed off",
       fetched,
       1,
       Offered("root.crl")},
      {"the current list carried, the point down", "good-carrying-list", false, {}, {}, none, {}, 0, {}},
      {"the current list carried and kept",
       "good-carrying-list",
       false,
       current,
       {},
       "handed off",
       kept,
       0,
       current},
      {"the old list carried, the point answering",
       "revoked-carrying-old-list",
       true,
       {},
       {},
       revoked,
       fetched,
       1,
       Offered("root.crl")},
      {"the old list carried, the point down", "revoked-carrying-old-list", false, {}, {}, none, {}, 0, {}},
      {"the old list carried, a newer one kept",
       "revoked-carrying-old-list",
       false,
       current,
       {},
       revoked,
       kept,
       0,
       current},
      {"the old list kept, the current one carried",
       "good-carrying-list",
       true,
       beforeRevocation,
       {},
       "handed off",
       fetched,
       1,
       Offered("root.crl")},
      {"the current list in the store",
       "good",
       false,
       {},
       "crl.pem",
       "handed off",
       decides + "store CN=Diduda Vx throw-away root, number 4098",
       0,
       {}},
      {"the old list carried, the current one in the store",
       "revoked-carrying-old-list",
       false,
       {},
       "crl.pem",
       revoked,
       {},
       0,
       {}},
  };
  std::filesystem::path const store =
      std::filesystem::path(RevocationListFolder()).parent_path() / "store.pem";
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    m_handOffs.clear();
    Demo().Control("update", {{"offer", c.offer}});
    if (!c.pointUp) UseDistributionPointProxy(closed.url());
    if (!c.kept.empty()) {
      std::filesystem::create_directories(RevocationListFolder());
      testsupport::WriteBytes(KeptFile(), c.kept);
    }
    if (!c.store.empty()) testsupport::WriteBytes(store, Pki("root.pem") + Pki(c.store));
    ::setenv("SSL_CERT_FILE", c.store.empty() ? VX_TRUST_FILE : store.c_str(), 1);
    std::string const debug = Check();
    ::setenv("SSL_CERT_FILE", VX_TRUST_FILE, 1);
    if (c.verdict == "handed off") {
      EXPECT_EQ(m_handOffs.size(), 1u) << debug;
    } else {
      EXPECT_TRUE(m_handOffs.empty());
      EXPECT_TRUE(Says(debug, c.verdict));
      EXPECT_FALSE(std::filesystem::exists(TempExe()));
    }
    if (!c.decided.empty()) {
      EXPECT_TRUE(Says(debug, c.decided));
    }
    EXPECT_EQ(Fetches(), c.fetches);
    EXPECT_EQ(Kept(),
              c.keptAfter.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.keptAfter});
  }
}

}  // namespace
}  // namespace updatetest
