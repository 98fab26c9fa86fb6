#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "TempFolder.h"
#include "platform/WebSandbox.h"

namespace {

// Stand-ins for bubblewrap: a shell script with the given body, made executable.
std::string Script(testsupport::TempFolder const& folder, std::string const& name, std::string const& body) {
  auto const path = folder.path() / name;
  testsupport::WriteBytes(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path.string();
}

TEST(WhyNoWebSandbox, SaysWhatStoppedBubblewrap) {
  testsupport::TempFolder folder;
  std::string const missing = (folder.path() / "missing").string();
  struct Case {
    std::string what;
    platform::SandboxPrograms programs;
    std::optional<std::string> expected;
  };
  Case const cases[] = {
      {"bubblewrap runs", {"/bin/true", "/bin/true"}, std::nullopt},
      {"bubblewrap is missing", {missing, "/bin/true"}, missing + ": No such file or directory"},
      {"the bus proxy is missing", {"/bin/true", missing}, missing + ": No such file or directory"},
      // Only bubblewrap's first line counts: the message, without what a shell or a library added below it.
      {"bubblewrap refuses",
       {Script(folder, "refuses",
               "echo 'bwrap: Creating new namespace failed: Operation not permitted' >&2\n"
               "echo 'second line' >&2\nexit 1"),
        "/bin/true"},
       "bwrap: Creating new namespace failed: Operation not permitted"},
      {"bubblewrap fails silently",
       {Script(folder, "silent", "exit 3"), "/bin/true"},
       (folder.path() / "silent").string() + ": exit status 3"},
      {"bubblewrap is killed",
       {Script(folder, "killed", "kill -9 $$"), "/bin/true"},
       (folder.path() / "killed").string() + ": ended by signal 9"},
      // A warning on a run that worked is no reason.
      {"bubblewrap warns and runs",
       {Script(folder, "warns", "echo 'bwrap: a warning' >&2"), "/bin/true"},
       std::nullopt},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::WhyNoWebSandbox(c.programs), c.expected);
  }
}

}  // namespace
