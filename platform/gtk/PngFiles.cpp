// PNG files written beside their final name and linked into place under the first free name.
#include "platform/PngFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "UiThread.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {
namespace {

constexpr int kMostSuffixes = 10000;

cairo_status_t WriteToFd(void* closure, unsigned char const* data, unsigned int length) {
  int const fd = *static_cast<int*>(closure);
  while (length > 0) {
    ssize_t const written = ::write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += written;
    length -= unsigned(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

// Writes the whole PNG into a new hidden file of the folder; its path, or empty.
std::string WriteHidden(cairo_surface_t* picture, std::string const& folder, Error* error) {
  std::string path = folder + "/.vx-png-XXXXXX";
  int fd = ::mkstemp(path.data());
  if (fd < 0) return Fail(error, "cannot make a file in " + folder), std::string();
  cairo_status_t const status = cairo_surface_write_to_png_stream(picture, WriteToFd, &fd);
  bool const closed = ::close(fd) == 0;
  if (status != CAIRO_STATUS_SUCCESS || !closed) {
    Fail(error, status != CAIRO_STATUS_SUCCESS ? EIO : errno,
         std::string("cannot write the picture: ") + cairo_status_to_string(status));
    ::unlink(path.c_str());
    return {};
  }
  ::chmod(path.c_str(), 0644);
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
    SavedPng result = SavePng(own, folder, name);
    if (own) cairo_surface_destroy(own);
    gtk::PostToUiThread([result = std::move(result), done = std::move(done)]() mutable {
      if (done) done(std::move(result));
    });
  }).detach();
}

}  // namespace platform
