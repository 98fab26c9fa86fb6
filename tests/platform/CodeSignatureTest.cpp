#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>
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
  static std::string Why(std::wstring const& path, std::string_view roots = {}) {
    platform::Error error;
    return platform::VerifyCodeSignature(path, roots, &error) ? "good" : error.message;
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
      {"revoked", DaysAgo(0), "the signer is not trusted at the time stamp: certificate revoked"},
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
  auto const first = platform::VerifyCodeSignature(SignedBy("signer"), {});
  auto const renewed = platform::VerifyCodeSignature(SignedBy("renewed"), {});
  auto const other = platform::VerifyCodeSignature(SignedBy("other"), {});
  auto const expiredStamped = platform::VerifyCodeSignature(SignedBy("expired", DaysAgo(10)), {});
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
// it accepts, not who it is.
TEST_F(CodeSignature, ARunningProgramKeepsItsSignerAfterItsCertificateEnds) {
  auto const publisher = platform::VerifyCodeSignature(SignedBy("signer"), {});
  ASSERT_TRUE(publisher);
  EXPECT_EQ(Why(SignedBy("lapsed")), "the signer is not trusted: certificate has expired");
  EXPECT_EQ(platform::ReadProgramSigner(SignedBy("lapsed"), {}), publisher);
  auto const revoked = platform::ReadProgramSigner(SignedBy("revoked"), {});
  ASSERT_TRUE(revoked);
  EXPECT_NE(*revoked, *publisher);
  // It must still be a signature over the file by a certificate that reaches a trusted root.
  ::setenv("SSL_CERT_FILE", "/nonexistent", 1);
  ::setenv("SSL_CERT_DIR", "/nonexistent", 1);
  platform::Error error;
  EXPECT_FALSE(platform::ReadProgramSigner(SignedBy("lapsed"), {}, &error));
  EXPECT_EQ(error.message, "the signer is not trusted: unable to get local issuer certificate");
  ::unsetenv("SSL_CERT_DIR");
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
  EXPECT_EQ(platform::VerifyCodeSignature(twice, {}), platform::VerifyCodeSignature(SignedBy("other"), {}));
}

}  // namespace
