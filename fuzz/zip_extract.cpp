// Archives unpacked into the data folder: names, folders and damaged members. Nothing may land outside
// the target folder, no temporary file may stay behind, and the player's settings file is never replaced.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "install/DefaultData.h"
#include "platform/Text.h"
#include "platform/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPlayerSettings[] = "[Setting]\r\nstart=1001\r\n";

// A private folder for the whole run; the archive goes three levels below it, so that a name that climbs
// out of the target still lands inside it, where the check below sees it.
fs::path const& Root() {
  static fs::path const root = [] {
    std::string pattern = (fs::temp_directory_path() / "vx-fuzz-zip-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    std::atexit([] { fs::remove_all(Root()); });
    return fs::path(pattern);
  }();
  return root;
}

std::string ReadAll(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The paths below the target that the archive may create: each member's cleaned name and its folders.
std::set<std::string> AllowedPaths(std::string_view bytes) {
  std::set<std::string> allowed{"systemset.ini"};
  auto const zip = platform::OpenZipArchive(bytes);
  for (std::size_t i = 0; zip && i < zip->MemberCount(); ++i) {
    std::wstring const path = platform::SafeMemberPath(zip->MemberName(i));
    VX_FUZZ_CHECK(!path.starts_with(L'/') && path.find(L'\\') == std::wstring::npos);
    VX_FUZZ_CHECK(path.find(L"//") == std::wstring::npos && !path.ends_with(L'/'));
    VX_FUZZ_CHECK(path != L".." && !path.starts_with(L"../") && path.find(L"/../") == std::wstring::npos &&
                  !path.ends_with(L"/.."));
    for (std::size_t slash = path.find(L'/'); slash != std::wstring::npos; slash = path.find(L'/', slash + 1))
      allowed.insert(platform::ToUtf8(path.substr(0, slash)));
    if (!path.empty()) allowed.insert(platform::ToUtf8(path));
  }
  return allowed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string_view const bytes(reinterpret_cast<char const*>(data), size);
  fs::path const res = Root() / "a" / "b" / "res";
  fs::remove_all(Root() / "a");
  fs::create_directories(res);
  std::ofstream(res / "systemset.ini", std::ios::binary) << kPlayerSettings;

  install::UnpackArchive(bytes, platform::FromUtf8(res.string()));

  std::set<std::string> const allowed = AllowedPaths(bytes);
  std::set<fs::path> const above{Root() / "a", Root() / "a" / "b", res};
  for (auto const& entry : fs::recursive_directory_iterator(Root())) {
    fs::path const& path = entry.path();
    if (above.contains(path)) continue;
    fs::path const relative = path.lexically_relative(res);
    bool const outside = relative.empty() || *relative.begin() == "..";
    if (outside) std::fprintf(stderr, "outside the target: %s\n", path.c_str());
    if (!allowed.contains(relative.string())) std::fprintf(stderr, "not a member: %s\n", relative.c_str());
    VX_FUZZ_CHECK(!outside && allowed.contains(relative.string()));
    VX_FUZZ_CHECK(!entry.is_symlink());
  }
  VX_FUZZ_CHECK(ReadAll(res / "systemset.ini") == kPlayerSettings);
  return 0;
}
