#pragma once
// HTTP GET in the manner of the system's internet session: one session per task, a request opened by its
// address, the status and Content-Length read from the answer, the body pulled in pieces.
//
// The session asks its mediator for what comes from outside the HTTP layer (the user agent, the clock),
// so tests can plug a fake clock, and OpenHttpSession can be replaced as a whole by a fake session.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace platform {

// What the HTTP layer asks of the program that uses it.
class HttpMediator {
 public:
  virtual ~HttpMediator() = default;
  // Sent as User-Agent; the application name by default.
  virtual std::wstring UserAgent() const;
  // The clock by which a stalled body is measured.
  virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }
};

struct HttpOptions {
  // Bound on connecting; zero leaves it to the library's default.
  std::chrono::milliseconds connectTimeout{0};
  // A request fails when no byte of its answer arrives for this long while it is being read.
  std::chrono::milliseconds receiveTimeout{std::chrono::seconds(30)};
  // Bound on everything the session does, counted on the mediator's clock from the session's opening: a
  // request that is still connecting, waiting or reading its answer by then fails. Zero: no bound.
  std::chrono::milliseconds totalTimeout{0};
  // Called on the reading thread on every turn of a request's transfer (at least ten times a second while
  // it connects, waits or reads) with the body bytes received so far; returning false ends the request
  // with the error it set. Lets the caller bound a transfer by its own rules and show how far it is.
  std::function<bool(std::uint64_t bodyBytes, Error* error)> watch{};
};

// An answered request. Status and headers are those of the final answer (redirects are followed).
class HttpResponse {
 public:
  virtual ~HttpResponse() = default;
  virtual long StatusCode() const = 0;
  // The Content-Length header's text as received; nullopt when the answer has none.
  virtual std::optional<std::string> ContentLengthText() const = 0;
  // Fills `buffer` with up to `size` body bytes and returns how many it got: fewer than `size` only at
  // the end of the body (0 when it was already reached). A body that ends before its announced length
  // ends there without an error. nullopt on a failure (connection reset, stall, ...).
  virtual std::optional<std::size_t> Read(char* buffer, std::size_t size, Error* error = nullptr) = 0;
};

class HttpSession {
 public:
  virtual ~HttpSession() = default;
  // A plain GET of an http or https address; returns once the answer's headers have arrived, or nullptr
  // with the error (bad address, name not resolved, refused, time-out, too many redirects, ...).
  virtual std::unique_ptr<HttpResponse> OpenUrl(std::wstring const& url, Error* error = nullptr) = 0;
};

using HttpSessionFactory =
    std::function<std::unique_ptr<HttpSession>(HttpMediator const& mediator, HttpOptions const& options)>;

// A session over the system's HTTP library; proxies come from the usual environment variables
// (http_proxy, https_proxy, no_proxy). The mediator must outlive the session.
std::unique_ptr<HttpSession> OpenHttpSession(HttpMediator const& mediator, HttpOptions const& options);

// Posts the body and gives the whole answer of status 200 (at most 1 MiB), or nullopt with the reason.
std::optional<std::string> HttpPost(std::wstring const& url, std::string const& contentType,
                                    std::string const& body, Error* error = nullptr);

}  // namespace platform
