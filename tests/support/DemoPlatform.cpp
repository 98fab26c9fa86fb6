/*
 * Controls a demo platform server that runs as a Python script in a SpawnedProcess. The
 * constructor starts the server on port 0 and reads back the port it prints. Control, Reset and
 * Requests then send HTTP/1.0 GET requests to its /control/ paths on the loopback address through
 * RawGet, and PercentEncode escapes the query values.
 */
#include "DemoPlatform.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cctype>
#include <stdexcept>

namespace testsupport {

// Under HTTP/1.0 the server closes the connection after its answer, so reading until end-of-file
// collects the whole reply. If the connect or write fails, or the reply lacks "HTTP/" or a blank
// line after the headers, status and body keep their initial values.
RawAnswer RawGet(int port, std::string const& pathAndQuery) {
  int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  RawAnswer answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string const request = "GET " + pathAndQuery + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      std::string raw;
      char buffer[4096];
      for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        raw.append(buffer, static_cast<std::size_t>(n));
      auto const headersEnd = raw.find("\r\n\r\n");
      if (raw.starts_with("HTTP/") && headersEnd != std::string::npos) {
        // The status is the three characters after the first space of the status line, so
        // "HTTP/1.0 200 OK" gives 200.
        answer.status = std::stoi(raw.substr(raw.find(' ') + 1, 3));
        answer.body = raw.substr(headersEnd + 4);
      }
    }
  }
  ::close(fd);
  return answer;
}

// Letters, digits and "-_.~" pass through unchanged; every other byte, including each byte of a
// UTF-8 sequence, becomes %XX in uppercase hex. For example, "a b&c" becomes "a%20b%26c".
std::string PercentEncode(std::string const& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    auto const byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

DemoPlatform::DemoPlatform(std::filesystem::path const& folder,
                           std::vector<std::string> const& extraArguments)
    : m_branding(folder / "demo-branding.txt") {
  // Port 0 lets the server choose a free port. The branding file lives in the given folder, and
  // any extra arguments follow the fixed ones.
  std::vector<std::string> arguments = {VX_PYTHON, VX_DEMO_SERVER,   "--port",           "0",
                                        "--quiet", "--branding-out", m_branding.string()};
  arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
  m_process = std::make_unique<SpawnedProcess>(arguments);
  std::string const line = m_process->ReadLine();  // the server prints its port once it listens
  // An empty line means the server closed its output or ended before it printed a port.
  if (line.empty()) throw std::runtime_error("the demo platform did not start");
  m_port = std::stoi(line);
}

void DemoPlatform::Control(std::string const& side,
                           std::map<std::string, std::string> const& settings) const {
  std::string query;
  // The map yields keys in sorted order, and only the values are encoded, so {a: "1", b: "x y"}
  // gives "?a=1&b=x%20y".
  for (auto const& [key, value] : settings)
    query += (query.empty() ? "?" : "&") + key + "=" + PercentEncode(value);
  RawAnswer const answer = RawGet(m_port, "/control/" + side + query);
  // ASSERT in a void helper fails the test but returns only from this function, not from the test
  // that called it.
  ASSERT_EQ(answer.status, 200) << answer.body;
}

void DemoPlatform::Reset() const {
  ASSERT_EQ(RawGet(m_port, "/control/reset").status, 200);
}

std::string DemoPlatform::Requests() const {
  // The status of this request is not checked; only the body is returned.
  return RawGet(m_port, "/control/requests").body;
}

}  // namespace testsupport
