// PNG files written beside their final name and linked into place under the first free name.
#include "platform/PngFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "../zlib/PngEncoder.h"
#include "../internal/UiThread.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {
namespace {

constexpr int kMostSuffixes = 10000;

bool WriteToFd(int fd, void const* bytes, std::size_t length) {
  auto const* data = static_cast<char const*>(bytes);
  while (length > 0) {
    ssize_t const written = ::write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    length -= std::size_t(written);
  }
  return true;
}

// The surface's pixels as rows of RGB. A page's picture is opaque: each pixel's colour is taken as it is
// (premultiplied, as over black, where it is not).
std::vector<std::uint8_t> RgbRows(cairo_surface_t* picture, int width, int height) {
  cairo_surface_flush(picture);
  std::uint8_t const* data = cairo_image_surface_get_data(picture);
  int const stride = cairo_image_surface_get_stride(picture);
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    auto const* row = reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * stride);
    std::uint8_t* out = rgb.data() + std::size_t(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      std::uint32_t const pixel = row[x];
      *out++ = std::uint8_t(pixel >> 16);
      *out++ = std::uint8_t(pixel >> 8);
      *out++ = std::uint8_t(pixel);
    }
  }
  return rgb;
}

// Writes the whole PNG into a new hidden file of the folder; its path, or empty. Compressed for speed
// (platform/zlib/PngEncoder.h): a 1280x800 picture takes a few tens of milliseconds, where cairo's and
// GdkPixbuf's writers take several times as long.
std::string WriteHidden(cairo_surface_t* picture, std::string const& folder, Error* error) {
  cairo_format_t const format = cairo_image_surface_get_format(picture);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
    return Fail(error, EINVAL, "the picture is not 32 bits a pixel"), std::string();
  int const width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
  std::vector<std::uint8_t> const rgb = RgbRows(picture, width, height);
  std::string path = folder + "/.vx-png-XXXXXX";
  int const fd = ::mkstemp(path.data());
  if (fd < 0) return Fail(error, "cannot make a file in " + folder), std::string();
  std::string why;
  int writeError = 0;
  bool const written = zlib::EncodePng(rgb.data(), width, height, [fd, &writeError](void const* data, std::size_t size) {
    if (WriteToFd(fd, data, size)) return true;
    writeError = errno;
    return false;
  }, &why);
  bool const closed = ::close(fd) == 0;
  if (!written || !closed) {
    Fail(error, writeError ? writeError : EIO, "cannot write the picture: " + why);
    ::unlink(path.c_str());
    return {};
  }
  ::fchmodat(AT_FDCWD, path.c_str(), 0644, 0);
  return path;
}

// A link fails on a name that exists, so no file is replaced; file systems without links take a rename
// that refuses to replace.
int PlaceUnder(std::string const& hidden, std::string const& target) {
  if (::link(hidden.c_str(), target.c_str()) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
  if (::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno;
}

}  // namespace

SavedPng SavePng(cairo_surface_t* picture, std::wstring const& folder, std::wstring const& name) {
  SavedPng result;
  if (!picture || cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    Fail(&result.error, EINVAL, "no picture to save");
    return result;
  }
  if (!CreateDirectoryWithParents(folder)) {
    Fail(&result.error, "cannot make the folder " + ToUtf8(folder));
    return result;
  }
  std::string const base = ToUtf8(folder) + "/" + ToUtf8(name);
  std::string const hidden = WriteHidden(picture, ToUtf8(folder), &result.error);
  if (hidden.empty()) return result;
  for (int suffix = 1; suffix <= kMostSuffixes; ++suffix) {
    std::string const target = base + (suffix == 1 ? "" : "_" + std::to_string(suffix)) + ".png";
    int const failure = PlaceUnder(hidden, target);
    if (failure == EEXIST) continue;
    if (failure != 0) {
      Fail(&result.error, failure, "cannot name the picture " + target);
      break;
    }
    result.saved = true;
    result.path = FromUtf8(target);
    break;
  }
  if (!result.saved && result.error.message.empty()) Fail(&result.error, EEXIST, "every name is taken: " + base);
  ::unlink(hidden.c_str());
  return result;
}

void SavePngInBackground(cairo_surface_t* picture, std::wstring folder, std::wstring name,
                         std::function<void(SavedPng)> done) {
  cairo_surface_t* own = picture ? cairo_surface_reference(picture) : nullptr;
  std::thread([own, folder = std::move(folder), name = std::move(name), done = std::move(done)]() mutable {
    auto const start = std::chrono::steady_clock::now();
    SavedPng result = SavePng(own, folder, name);
    result.encodingMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (own) cairo_surface_destroy(own);
    gtk::PostToUiThread([result = std::move(result), done = std::move(done)]() mutable {
      if (done) done(std::move(result));
    });
  }).detach();
}

}  // namespace platform
