#pragma once
// The demo platform (tools/demo-platform/server.py) on a loopback port that the system picks, for the
// life of the object, with a branding file that points the program at it.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace testsupport {

// A GET of 127.0.0.1:port on a plain socket: the status and the body ("" and 0 when nothing answered).
struct RawAnswer {
  int status = 0;
  std::string body;
};
RawAnswer RawGet(int port, std::string const& pathAndQuery);
std::string PercentEncode(std::string const& text);

class DemoPlatform {
 public:
  DemoPlatform(std::filesystem::path const& folder, std::vector<std::string> const& extraArguments);

  int port() const { return m_port; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  std::filesystem::path const& brandingFile() const { return m_branding; }

  // Changes settings of a side (e.g. "update"); fails the test when the server refuses them.
  void Control(std::string const& side, std::map<std::string, std::string> const& settings) const;
  void Reset() const;
  // The request log, one "<path and query>\t<user agent>" line per request.
  std::string Requests() const;

 private:
  std::filesystem::path m_branding;
  std::unique_ptr<SpawnedProcess> m_process;
  int m_port = 0;
};

}  // namespace testsupport
