/*
 * Computes MD5 digests with OpenSSL's EVP interface: a file is streamed through a 1 MiB buffer
 * into one digest context, while bytes already in memory are hashed in a single call.
 */
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

#include "platform/Crypto.h"
#include "platform/Text.h"

namespace platform {

std::optional<Md5Digest> Md5OfFile(std::wstring const& path, Error* error) {
  std::string const name = ToUtf8(path);
  // O_CLOEXEC keeps the descriptor from leaking into child processes started meanwhile.
  int const fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot open " + name), std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool ok = context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1;
  static constexpr std::size_t kBlock = 1 << 20;
  auto buffer = std::make_unique<unsigned char[]>(kBlock);
  while (ok) {
    ssize_t const n = ::read(fd, buffer.get(), kBlock);
    // A read interrupted by a signal is retried rather than treated as failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero means end of file and success; a negative count is a read error that ends the loop
      // with ok false.
      ok = n == 0;
      break;
    }
    ok = EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(n)) == 1;
  }
  // errno is saved before close, which may overwrite it, so the failure message reports the read's
  // error.
  int const code = errno;
  ::close(fd);
  Md5Digest digest{};
  if (!ok || EVP_DigestFinal_ex(context.get(), digest.data(), nullptr) != 1)
    return Fail(error, code, "cannot hash " + name), std::nullopt;
  return digest;
}

Md5Digest Md5OfBytes(std::string_view bytes) {
  Md5Digest digest{};
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr);
  return digest;
}

}  // namespace platform
