#include <gtest/gtest.h>
#include <cstdlib>

#include "TempFolder.h"
#include "platform/CodeSignature.h"
#include "platform/Files.h"

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

std::wstring Pki(std::string const& name) {
  return (std::filesystem::path(VX_TEST_PKI_DIR) / name).wstring();
}

platform::SigningMaterial Signer(std::string const& name) {
  return {Pki(name + ".pem"), Pki(name + ".key"), {}, {}};
}

class CodeSignature : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SSL_CERT_FILE", VX_TEST_PKI_DIR "/trust.pem", 1);
    WriteBytes(m_folder.path() / "program", m_content);
  }
  void TearDown() override { ::unsetenv("SSL_CERT_FILE"); }

  // Signs the fixture program with a signer of the throw-away PKI; returns the signed file's path.
  std::wstring SignedBy(std::string const& signer) {
    std::wstring const path = m_folder / ("signed-by-" + signer);
    platform::Error error;
    EXPECT_TRUE(platform::SignFile(m_folder / "program", path, Signer(signer), &error)) << error.message;
    return path;
  }
  static std::string Why(std::wstring const& path, std::string_view roots = {}) {
    platform::Error error;
    return platform::VerifyCodeSignature(path, roots, &error) ? "good" : error.message;
  }

  testsupport::TempFolder m_folder;
  std::string const m_content =
      "\x7f"
      "ELF a program of some bytes " +
      std::string(5000, 'x');
};

TEST_F(CodeSignature, AcceptsOnlyATrustedCurrentCodeSigner) {
  struct Case {
    std::string signer;
    std::string verdict;
  };
  Case const cases[] = {
      {"signer", "good"},
      {"other", "good"},
      {"expired", "the signer is not trusted: certificate has expired"},
      {"revoked", "the signer is not trusted: certificate revoked"},
      {"tls", "the signer's certificate is not for code signing"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.signer);
    EXPECT_EQ(Why(SignedBy(c.signer)), c.verdict);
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

TEST_F(CodeSignature, NamesTheSignerCertificate) {
  auto const first = platform::VerifyCodeSignature(SignedBy("signer"), {});
  auto const again = platform::VerifyCodeSignature(SignedBy("signer"), {});
  auto const other = platform::VerifyCodeSignature(SignedBy("other"), {});
  ASSERT_TRUE(first && again && other);
  EXPECT_EQ(*first, *again);
  EXPECT_NE(*first, *other);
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
