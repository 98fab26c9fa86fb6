// Every test binary runs in a private home: HOME and the XDG folders point into a fresh temporary
// folder, so does the machine-wide uninstall list, the debug channel is on, no branding file is chosen,
// and there is no display (programs the tests start never open windows on a developer's desktop).
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string home = (std::filesystem::temp_directory_path() / "vx-test-XXXXXX").string();
  if (!::mkdtemp(home.data())) return 2;
  ::setenv("HOME", home.c_str(), 1);
  for (auto [variable, folder] : {std::pair{"XDG_DATA_HOME", "/.local/share"}, {"XDG_CONFIG_HOME", "/.config"},
                                  {"XDG_CACHE_HOME", "/.cache"}, {"XDG_STATE_HOME", "/.local/state"}}) {
    std::string const path = home + folder;
    std::filesystem::create_directories(path);
    ::setenv(variable, path.c_str(), 1);
  }
  ::setenv("DIDUDA_VX_UNINSTALL_DIR", (home + "/machine/uninstall").c_str(), 1);
  ::setenv("DIDUDA_VX_DEBUG", "1", 1);
  ::unsetenv("DIDUDA_VX_BRANDING");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  int const result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
