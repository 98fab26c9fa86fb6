#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

#include "DemoPlatform.h"

#include "TempFolder.h"
#include "platform/CodeSignature.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

std::wstring Pki(std::string const& name) {
  return (std::filesystem::path(VX_TEST_PKI_DIR) / name).wstring();
}

platform::SigningMaterial Signer(std::string const& name, std::wstring const& timeStampUrl = {}) {
  return {Pki(name + ".pem"), Pki(name + ".key"), {}, {}, timeStampUrl};
}

constexpr wchar_t kDistributionPoint[] = L"http://crl.diduda-vx.test/pki/root.crl";

// Gives one text as the list at any distribution point (or nothing), and notes what it was asked.
class FixedList final : public platform::RevocationSource {
 public:
  explicit FixedList(std::optional<std::string> list) : m_list(std::move(list)) {}
  std::optional<platform::SourcedRevocationList> CurrentList(
      std::vector<std::wstring> const& addresses, std::string_view issuer,
      std::optional<platform::RevocationListInfo> const&, platform::Error* error) override {
    asked.push_back(addresses);
    EXPECT_EQ(issuer, ReadBytes(Pki("root.der")));
    if (!m_list) return platform::Fail(error, 0, "nothing there"), std::nullopt;
    return platform::SourcedRevocationList{*m_list, L"fetched " + addresses.front()};
  }
  std::vector<std::vector<std::wstring>> asked;

 private:
  std::optional<std::string> m_list;
};

using Asked = std::vector<std::vector<std::wstring>>;

// Gives each address's list from a table (nothing for an address not in it), and notes what it was asked.
class ListsByAddress final : public platform::RevocationSource {
 public:
  explicit ListsByAddress(std::map<std::wstring, std::string> lists) : m_lists(std::move(lists)) {}
  std::optional<platform::SourcedRevocationList> CurrentList(
      std::vector<std::wstring> const& addresses, std::string_view,
      std::optional<platform::RevocationListInfo> const&, platform::Error* error) override {
    asked.push_back(addresses);
    for (auto const& address : addresses)
      if (auto const found = m_lists.find(address); found != m_lists.end())
        return platform::SourcedRevocationList{found->second, L"fetched " + address};
    return platform::Fail(error, 0, "nothing there"), std::nullopt;
  }
  Asked asked;

 private:
  std::map<std::wstring, std::string> m_lists;
};

// The root's current list with one byte of its signature changed.
std::string TamperedList() {
  std::string list = ReadBytes(Pki("crl.der"));
  list.back() = static_cast<char>(list.back() ^ 0x01);
  return list;
}

class CodeSignature : public testing::Test {
 public:
  // The demo platform, for its time-stamping authority.
  static void SetUpTestSuite() {
    std::filesystem::path const folder = std::filesystem::path(std::getenv("HOME")) / "demo";
    std::filesystem::create_directories(folder);
    s_demo = std::make_unique<testsupport::DemoPlatform>(
        folder,
        std::vector<std::string>{"--sign-tool", VX_SIGN_TOOL, "--tsa-cert", VX_TEST_PKI_DIR "/tsa.pem",
                                 "--tsa-key", VX_TEST_PKI_DIR "/tsa.key"});
  }
  static void TearDownTestSuite() { s_demo.reset(); }

 protected:
  void SetUp() override {
    ::setenv("SSL_CERT_FILE", VX_TEST_PKI_DIR "/trust.pem", 1);
    WriteBytes(m_folder.path() / "program", m_content);
  }
  void TearDown() override { ::unsetenv("SSL_CERT_FILE"); }

  // Signs the fixture program with a signer of the throw-away PKI; returns the signed file's path. With a
  // stamp time the signature carries a time stamp of that time (seconds since 1970).
  std::wstring SignedBy(std::string const& signer, std::optional<std::time_t> stampedAt = std::nullopt) {
    std::wstring const path = m_folder / ("signed-by-" + signer + (stampedAt ? "-stamped" : ""));
    std::wstring url;
    if (stampedAt) {
      s_demo->Control("tsa", {{"at", std::to_string(*stampedAt)}});
      url = platform::FromUtf8(s_demo->baseUrl() + "/tsa");
    }
    platform::Error error;
    EXPECT_TRUE(platform::SignFile(m_folder / "program", path, Signer(signer, url), &error)) << error.message;
    return path;
  }
  static std::time_t DaysAgo(int days) { return std::time(nullptr) - days * 86400; }
  // The verdict with the root's current list at the distribution point.
  static std::string Why(std::wstring const& path, std::string_view roots = {}) {
    FixedList lists(ReadBytes(Pki("crl.der")));
    return Why(path, &lists, roots);
  }
  static std::string Why(std::wstring const& path, platform::RevocationSource* lists,
                         std::string_view roots = {}) {
    platform::Error error;
    return platform::VerifyCodeSignature(path, roots, lists, &error) ? "good" : error.message;
  }
  static std::optional<platform::SignerIdentity> Verified(std::wstring const& path) {
    FixedList lists(ReadBytes(Pki("crl.der")));
    return platform::VerifyCodeSignature(path, {}, &lists);
  }
  // Trusts the root and the CRLs of the PKI files named.
  void TrustRootWith(std::vector<std::string> const& crls) {
    std::string store = ReadBytes(Pki("root.pem"));
    for (auto const& crl : crls) store += ReadBytes(Pki(crl));
    WriteBytes(m_folder.path() / "store.pem", store);
    ::setenv("SSL_CERT_FILE", (m_folder.path() / "store.pem").c_str(), 1);
  }

  static std::unique_ptr<testsupport::DemoPlatform> s_demo;
  testsupport::TempFolder m_folder;
  std::string const m_content =
      "\x7f"
      "ELF a program of some bytes " +
      std::string(5000, 'x');
};

std::unique_ptr<testsupport::DemoPlatform> CodeSignature::s_demo;

TEST_F(CodeSignature, AcceptsOnlyATrustedCodeSignerValidWhenItSigned) {
  struct Case {
    std::string signer;
    std::optional<std::time_t> stampedAt;
    std::string verdict;
  };
  // "expired" was valid from 30 days ago until yesterday.
  Case const cases[] = {
      {"signer", std::nullopt, "good"},
      {"signer", DaysAgo(0), "good"},
      {"renewed", std::nullopt, "good"},
      {"other", std::nullopt, "good"},
      {"expired", std::nullopt, "the signer is not trusted: certificate has expired"},
      {"expired", DaysAgo(10), "good"},
      {"expired", DaysAgo(0), "the signer is not trusted at the time stamp: certificate has expired"},
      {"expired", DaysAgo(40), "the signer is not trusted at the time stamp: certificate is not yet valid"},
      {"revoked", std::nullopt, "the signer is not trusted: certificate revoked"},
      {"revoked", DaysAgo(0), "the signer is not trusted: certificate revoked"},
      {"tls", std::nullopt, "the signer's certificate is not for code signing"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.signer + (c.stampedAt ? " stamped" : ""));
    EXPECT_EQ(Why(SignedBy(c.signer, c.stampedAt)), c.verdict);
  }
  // The signed file is the program, unchanged, with the signature after it.
  EXPECT_TRUE(ReadBytes(SignedBy("signer")).starts_with(m_content));
}

TEST_F(CodeSignature, TrustsTheSystemRootsAndTheVendorRoots) {
  std::wstring const path = SignedBy("signer");
  ::setenv("SSL_CERT_FILE", "/nonexistent", 1);
  ::setenv("SSL_CERT_DIR", "/nonexistent", 1);
  EXPECT_EQ(Why(path), "the signer is not trusted: unable to get local issuer certificate");
  EXPECT_EQ(Why(path, *platform::ReadFileBytes(Pki("root.pem"))), "good");
  ::unsetenv("SSL_CERT_DIR");
}

// The signer is the publisher under its root: a renewed certificate (new key, same subject, same root) is
// the same signer, another publisher under the same root is not, nor is the same name under another root.
TEST_F(CodeSignature, NamesThePublisherAndItsRoot) {
  auto const first = Verified(SignedBy("signer"));
  auto const renewed = Verified(SignedBy("renewed"));
  auto const other = Verified(SignedBy("other"));
  auto const expiredStamped = Verified(SignedBy("expired", DaysAgo(10)));
  ASSERT_TRUE(first && renewed && other && expiredStamped);
  EXPECT_EQ(*first, *renewed);
  EXPECT_NE(*first, *other);
  EXPECT_NE(*first, *expiredStamped);
  EXPECT_EQ(first->root, other->root);
  platform::SignerIdentity underAnotherRoot = *first;
  underAnotherRoot.root = ReadBytes(Pki("tsa.pem"));
  EXPECT_NE(*first, underAnotherRoot);
}

// A program that runs keeps its publisher when its certificate runs out or is revoked: that decides what
// it accepts, not who it is. ("revoked" is a certificate of the same publisher.)
TEST_F(CodeSignature, ARunningProgramKeepsItsSignerAfterItsCertificateEnds) {
  auto const publisher = Verified(SignedBy("signer"));
  ASSERT_TRUE(publisher);
  EXPECT_EQ(Why(SignedBy("lapsed")), "the signer is not trusted: certificate has expired");
  EXPECT_EQ(platform::ReadProgramSigner(SignedBy("lapsed"), {}), publisher);
  EXPECT_EQ(Why(SignedBy("revoked")), "the signer is not trusted: certificate revoked");
  EXPECT_EQ(platform::ReadProgramSigner(SignedBy("revoked"), {}), publisher);
  // It must still be a signature over the file by a certificate that reaches a trusted root.
  ::setenv("SSL_CERT_FILE", "/nonexistent", 1);
  ::setenv("SSL_CERT_DIR", "/nonexistent", 1);
  platform::Error error;
  EXPECT_FALSE(platform::ReadProgramSigner(SignedBy("lapsed"), {}, &error));
  EXPECT_EQ(error.message, "the signer is not trusted: unable to get local issuer certificate");
  ::unsetenv("SSL_CERT_DIR");
}

// Each certificate below the root needs a current list of its issuer that verifies and vouches for it: one
// that the store holds, else one from the source, which is asked only then; none is a failure. A list that
// the signature carries was chosen by whoever signed: it may refuse the certificate, but never vouches.
TEST_F(CodeSignature, EveryCertificateBelowTheRootNeedsACurrentRevocationList) {
  std::string const none =
      "the signer is not trusted: no current revocation list for CN=Diduda Vx throw-away signer: ";
  std::string const revoked = "the signer is not trusted: certificate revoked";
  struct Case {
    std::string name;
    std::string signer;
    std::vector<std::string> store;  // CRL files beside the root
    std::string carried;             // the CRL file that the signature carries
    std::optional<std::optional<std::string>> source;  // no source at all, or what it gives
    std::string verdict;
    bool asked;  // whether the source was asked
  };
  std::string const current = ReadBytes(Pki("crl.der"));
  std::optional<std::string> const nothing;
  Case const cases[] = {
      {"fetched", "signer", {}, {}, current, "good", true},
      {"fetched, revoked", "revoked", {}, {}, current, revoked, true},
      {"fetched as PEM", "signer", {}, {}, ReadBytes(Pki("crl.pem")), "good", true},
      {"no source", "signer", {}, {}, std::nullopt, none + "none is at hand", false},
      {"nothing fetched", "signer", {}, {}, nothing, none + "nothing there", true},
      {"fetched out of date",
       "signer",
       {},
       {},
       ReadBytes(Pki("crl-expired.pem")),
       none + "the list is out of date",
       true},
      {"fetched tampered",
       "signer",
       {},
       {},
       TamperedList(),
       none + "the list's signature does not verify",
       true},
      {"fetched garbage",
       "signer",
       {},
       {},
       std::string("not a list"),
       none + "the list cannot be read",
       true},
      {"in the store", "signer", {"crl.pem"}, {}, std::nullopt, "good", false},
      {"in the store, revoked", "revoked", {"crl.pem"}, {}, std::nullopt, revoked, false},
      {"out of date in the store", "signer", {"crl-expired.pem"}, {}, current, "good", true},
      {"out of date in the store only",
       "signer",
       {"crl-expired.pem"},
       {},
       std::nullopt,
       none + "none is at hand",
       false},
      {"carried", "signer", {}, "crl.pem", std::nullopt, none + "none is at hand", false},
      {"carried, nothing fetched", "signer", {}, "crl.pem", nothing, none + "nothing there", true},
      {"carried, fetched", "signer", {}, "crl.pem", current, "good", true},
      {"carried, revoked", "revoked", {}, "crl.pem", std::nullopt, revoked, false},
      {"carried before the revocation, fetched",
       "revoked",
       {},
       "crl-before-revocation.pem",
       current,
       revoked,
       true},
      {"carried before the revocation, nothing fetched",
       "revoked",
       {},
       "crl-before-revocation.pem",
       nothing,
       none + "nothing there",
       true},
      {"carried before the revocation, in the store",
       "revoked",
       {"crl.pem"},
       "crl-before-revocation.pem",
       std::nullopt,
       revoked,
       false},
      {"in the store before the revocation, carried",
       "revoked",
       {"crl-before-revocation.pem"},
       "crl.pem",
       std::nullopt,
       revoked,
       false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    TrustRootWith(c.store);
    auto material = Signer(c.signer);
    if (!c.carried.empty()) material.crls = Pki(c.carried);
    std::wstring const path = m_folder / ("signed-" + c.signer + "-carrying-" + c.carried);
    ASSERT_TRUE(platform::SignFile(m_folder / "program", path, material));
    std::optional<FixedList> lists;
    if (c.source) lists.emplace(*c.source);
    EXPECT_EQ(Why(path, lists ? &*lists : nullptr), c.verdict);
    if (lists) {
      EXPECT_EQ(lists->asked, c.asked ? Asked{{kDistributionPoint}} : Asked{});
    }
  }
}

// In a longer chain each certificate below the root needs a list of its own issuer, asked for in the
// order of the chain.
TEST_F(CodeSignature, ACertificateAuthorityBelowTheRootNeedsTheRootsListToo) {
  std::wstring const intermediatePoint = L"http://crl.diduda-vx.test/pki/intermediate.crl";
  auto material = Signer("chained");
  material.chain = Pki("intermediate.pem");
  std::wstring const path = m_folder / "signed-chained";
  ASSERT_TRUE(platform::SignFile(m_folder / "program", path, material));
  std::string const rootList = ReadBytes(Pki("crl.der"));
  std::string const intermediateList = ReadBytes(Pki("intermediate-crl.der"));
  std::string const none =
      "the signer is not trusted: no current revocation list for CN=Diduda Vx throw-away ";
  struct Case {
    std::string name;
    std::map<std::wstring, std::string> lists;
    std::string verdict;
    Asked asked;
  };
  Case const cases[] = {
      {"both lists",
       {{intermediatePoint, intermediateList}, {kDistributionPoint, rootList}},
       "good",
       {{intermediatePoint}, {kDistributionPoint}}},
      {"the root's list missing",
       {{intermediatePoint, intermediateList}},
       none + "intermediate: nothing there",
       {{intermediatePoint}, {kDistributionPoint}}},
      {"the root's list for the signer",
       {{intermediatePoint, rootList}, {kDistributionPoint, rootList}},
       none + "chained: the list is another authority's",
       {{intermediatePoint}}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    ListsByAddress lists(c.lists);
    EXPECT_EQ(Why(path, &lists), c.verdict);
    EXPECT_EQ(lists.asked, c.asked);
  }
}

TEST_F(CodeSignature, ChecksARevocationListForItsIssuer) {
  std::time_t const now = std::time(nullptr);
  struct Case {
    std::string name;
    std::string list;
    std::string issuer;
    std::time_t at;
    std::string verdict;
  };
  Case const cases[] = {
      {"current", ReadBytes(Pki("crl.der")), "root.der", now, "good"},
      {"current, PEM", ReadBytes(Pki("crl.pem")), "root.der", now, "good"},
      {"before it was issued", ReadBytes(Pki("crl.der")), "root.der", DaysAgo(1),
       "the list is not valid yet"},
      {"out of date", ReadBytes(Pki("crl-expired.pem")), "root.der", now, "the list is out of date"},
      {"another issuer", ReadBytes(Pki("crl.der")), "signer.der", now, "the list is another authority's"},
      {"tampered", TamperedList(), "root.der", now, "the list's signature does not verify"},
      {"garbage", "not a list", "root.der", now, "the list cannot be read"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Error error;
    auto const info = platform::CheckRevocationList(c.list, ReadBytes(Pki(c.issuer)), c.at, &error);
    EXPECT_EQ(info ? "good" : error.message, c.verdict);
    if (info) {
      EXPECT_GT(info->nextUpdate, now + 9 * 365 * 86400);  // the throw-away list is current for ten years
    }
  }
}

// Of two lists of one issuer the newer is the one with the higher CRL number, or where either carries none,
// the later this update.
TEST_F(CodeSignature, TellsWhichRevocationListIsNewer) {
  auto const info = [](std::string const& name) {
    return *platform::CheckRevocationList(ReadBytes(Pki(name)), ReadBytes(Pki("root.der")),
                                          std::time(nullptr));
  };
  platform::RevocationListInfo const before = info("crl-before-revocation.pem");
  platform::RevocationListInfo const current = info("crl.pem");
  EXPECT_EQ(before.number, std::string("\x10\x00", 2));  // the throw-away root numbers its lists from 0x1000
  EXPECT_EQ(current.number, std::string("\x10\x02", 2));
  EXPECT_LT(before.thisUpdate, current.thisUpdate);
  struct Case {
    std::string name;
    platform::RevocationListInfo list, other;
    bool issuedBefore;
  };
  Case const cases[] = {
      {"older", before, current, true},
      {"newer", current, before, false},
      {"the same", current, current, false},
      {"a shorter number", {"\xff", 200, 0}, {std::string("\x01\x00", 2), 100, 0}, true},
      {"a longer number", {std::string("\x01\x00", 2), 100, 0}, {"\xff", 200, 0}, false},
      {"a higher number, issued earlier", {"\x02", 100, 0}, {"\x01", 200, 0}, false},
      {"without a number, issued earlier", {"", 100, 0}, {"\x01", 200, 0}, true},
      {"without numbers, issued later", {"", 200, 0}, {"", 100, 0}, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::IssuedBefore(c.list, c.other), c.issuedBefore);
  }
}

// A stamp that does not verify counts as none: the chain is then checked now.
TEST_F(CodeSignature, AStampThatDoesNotVerifyIsNoStamp) {
  std::string stamped = ReadBytes(SignedBy("expired", DaysAgo(10)));
  // One byte of the stamp's signed content (its policy) changed: the authority's signature fails.
  std::string const policy("\x06\x0b\x2b\x06\x01\x04\x01\x86\x8d\x1f\x98\x59\x01", 13);
  std::size_t const at = stamped.find(policy, m_content.size());
  ASSERT_NE(at, std::string::npos);
  stamped[at + policy.size() - 1] = '\x02';
  WriteBytes(m_folder.path() / "bad-stamp", stamped);
  EXPECT_EQ(Why(m_folder / "bad-stamp"), "the signer is not trusted: certificate has expired");
}

TEST_F(CodeSignature, RefusesAChangedByteAnywhere) {
  std::string const good = ReadBytes(SignedBy("signer"));
  auto const layout = platform::FindSignatureLayout(good);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->contentSize, m_content.size());
  std::size_t const end = good.size();
  for (std::size_t at : {std::size_t{0}, m_content.size() / 2, m_content.size() - 1, m_content.size() + 40,
                         end - 17, end - 16, end - 9, end - 1}) {
    SCOPED_TRACE(at);
    std::string changed = good;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    WriteBytes(m_folder.path() / "changed", changed);
    EXPECT_NE(Why(m_folder / "changed"), "good");
  }
}

TEST_F(CodeSignature, ReadsTheTrailerSafely) {
  struct Case {
    std::string file;
    std::string verdict;
  };
  std::string const huge = std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8);
  Case const cases[] = {
      {"", "the file carries no signature"},
      {"DVXSIG01", "the file carries no signature"},
      {m_content, "the file carries no signature"},
      {m_content + huge + "DVXSIG01", "the signature trailer points outside the file"},
      {std::string(8, '\0') + "DVXSIG01", "the signature trailer points outside the file"},
      {"abc" + std::string("\x04\0\0\0\0\0\0\0", 8) + "DVXSIG01",
       "the signature trailer points outside the file"},
      {"abc" + std::string("\x03\0\0\0\0\0\0\0", 8) + "DVXSIG01", "the signature cannot be read"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.verdict);
    WriteBytes(m_folder.path() / "file", c.file);
    EXPECT_TRUE(Why(m_folder / "file").starts_with(c.verdict)) << Why(m_folder / "file");
  }
}

TEST_F(CodeSignature, RefusesASignatureWithoutAUsableDigest) {
  // The signature's list of digest algorithms names SHA-256; one that names no known digest is refused,
  // and (as the sanitizer build checks) without leaking on the way.
  std::string file = ReadBytes(SignedBy("signer"));
  std::string const sha256("\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01", 11);
  std::size_t const at = file.find(sha256, m_content.size());
  ASSERT_NE(at, std::string::npos);
  file[at + sha256.size() - 1] = '\x7f';
  WriteBytes(m_folder.path() / "unknown-digest", file);
  EXPECT_TRUE(Why(m_folder / "unknown-digest").starts_with("the signature does not match the file"))
      << Why(m_folder / "unknown-digest");
}

TEST_F(CodeSignature, SigningAgainReplacesTheSignature) {
  std::wstring const once = SignedBy("signer");
  std::wstring const twice = m_folder / "twice";
  ASSERT_TRUE(platform::SignFile(once, twice, Signer("other")));
  auto const layout = platform::FindSignatureLayout(ReadBytes(twice));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->contentSize, m_content.size());
  EXPECT_EQ(Verified(twice), Verified(SignedBy("other")));
}

}  // namespace
