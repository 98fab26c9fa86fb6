// HTTP over libcurl's multi interface, pulled by the reader: the transfer runs only while a caller waits
// for headers or body bytes, and pauses when the caller falls behind, so a body is never held whole.
#include <curl/curl.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "platform/Http.h"
#include "platform/Text.h"

namespace platform {
namespace {

// curl follows at most this many redirects before it fails the transfer.
constexpr long kMaxRedirects = 10;
constexpr std::size_t kHighWater = 64 * 1024;  // bytes held for the reader before the transfer pauses
// Longest wait in curl_multi_poll per turn of Pump, so the watch and the time-outs are checked at
// least this often.
constexpr int kPollMs = 100;

// curl_global_init must run once before any handle is made; call_once guards it across sessions
// and threads.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // Only text is folded to lower case, so prefix must be written in lower case.
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::string Trimmed(std::string_view text) {
  auto const first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Addresses are sent as the program wrote them; bytes that cannot stand in a request line (blanks,
// controls, non-ASCII) travel percent-encoded, as the system's internet functions send them.
std::string EncodeUnsafeBytes(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : url) {
    auto const byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

bool HasHttpScheme(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// One request with its own easy and multi handle. Open drives it until the final answer's headers
// arrive, then Read pulls body bytes on demand. m_buffer holds, from m_offset on, the body bytes
// the reader has not yet taken.
class CurlResponse final : public HttpResponse {
 public:
  // `opened` is when the session opened, from which its total time-out counts.
  CurlResponse(HttpMediator const& mediator, HttpOptions const& options,
               std::chrono::steady_clock::time_point opened)
      : m_mediator(mediator),
        m_options(options),
        m_opened(opened),
        m_easy(curl_easy_init()),
        m_multi(curl_multi_init()) {}
  CurlResponse(CurlResponse const&) = delete;
  CurlResponse& operator=(CurlResponse const&) = delete;
  ~CurlResponse() override {
    // The easy handle leaves the multi handle before either is cleaned up.
    if (m_multi && m_easy) curl_multi_remove_handle(m_multi, m_easy);
    if (m_easy) curl_easy_cleanup(m_easy);
    if (m_multi) curl_multi_cleanup(m_multi);
  }

  bool Open(std::string const& url, Error* error);
  long StatusCode() const override { return m_status; }
  std::optional<std::string> ContentLengthText() const override { return m_contentLength; }
  std::optional<std::size_t> Read(char* buffer, std::size_t size, Error* error) override;

 private:
  static std::size_t OnHeader(char* data, std::size_t, std::size_t size, void* self);
  static std::size_t OnBody(char* data, std::size_t, std::size_t size, void* self);
  void TakeHeaderLine(std::string_view line);
  bool HasBufferedBytes() const { return m_offset < m_buffer.size(); }
  // Runs the transfer until `ready` holds or the transfer ends; fails when it stalls.
  template <typename Ready>
  bool Pump(Ready ready, Error* error);
  bool FailWithTransferError(Error* error) const;

  // Held by reference, so the mediator must outlive this response.
  HttpMediator const& m_mediator;
  HttpOptions const m_options;
  std::chrono::steady_clock::time_point const m_opened;
  CURL* m_easy;
  CURLM* m_multi;
  // curl writes its detailed message here; the buffer is handed over in Open and lives as long as
  // the easy handle.
  char m_errorText[CURL_ERROR_SIZE] = {};
  // Set when the final answer's header block ends; interim blocks and redirects that curl follows
  // do not count.
  bool m_headersDone = false;
  bool m_locationSeen = false;
  bool m_done = false;
  // Set when OnBody refused a chunk; Read resumes the transfer before it pumps again.
  bool m_paused = false;
  CURLcode m_result = CURLE_OK;
  long m_status = 0;
  std::optional<std::string> m_contentLength;
  std::uint64_t m_received = 0;  // header and body bytes, to tell a stall from a slow answer
  std::uint64_t m_bodyReceived = 0;  // body bytes of the final answer, for the watch
  std::string m_buffer;
  std::size_t m_offset = 0;
};

// curl calls this once per header line, including status lines and the blank line that ends each
// block.
std::size_t CurlResponse::OnHeader(char* data, std::size_t, std::size_t size, void* self) {
  auto* response = static_cast<CurlResponse*>(self);
  response->m_received += size;
  response->TakeHeaderLine(std::string_view(data, size));
  return size;
}

void CurlResponse::TakeHeaderLine(std::string_view line) {
  if (line.starts_with("HTTP/")) {  // a new header block: an interim, redirect or the final answer
    m_contentLength.reset();
    m_locationSeen = false;
  } else if (StartsWithNoCase(line, "content-length:")) {
    m_contentLength = Trimmed(line.substr(std::strlen("content-length:")));
  } else if (StartsWithNoCase(line, "location:")) {
    m_locationSeen = true;
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code);
    // A 3xx with Location is followed, so its block is skipped. A 3xx without one is final, and
    // 1xx interim codes stay below 200. After 100, then 302 with Location, then 200, only the
    // 200's blank line sets m_status.
    bool const followed = code / 100 == 3 && m_locationSeen;  // curl goes on to the next address
    if (code >= 200 && !followed) {
      m_status = code;
      m_headersDone = true;
    }
  }
}

std::size_t CurlResponse::OnBody(char* data, std::size_t, std::size_t size, void* self) {
  auto* response = static_cast<CurlResponse*>(self);
  // Counts only bytes the reader has not taken. With 64 KiB pending the chunk is refused and the
  // transfer pauses; its bytes are counted when curl delivers them again.
  if (response->m_buffer.size() - response->m_offset >= kHighWater) {
    response->m_paused = true;  // curl keeps these bytes and hands them over again on resume
    return CURL_WRITEFUNC_PAUSE;
  }
  response->m_received += size;
  response->m_bodyReceived += size;
  response->m_buffer.append(data, size);
  return size;
}

bool CurlResponse::FailWithTransferError(Error* error) const {
  // curl's generic text for m_result, followed by the detailed message when curl wrote one.
  std::string text = curl_easy_strerror(m_result);
  if (m_errorText[0]) text += std::string(": ") + m_errorText;
  return Fail(error, 0, text);
}

template <typename Ready>
bool CurlResponse::Pump(Ready ready, Error* error) {
  auto lastProgress = m_mediator.Now();
  std::uint64_t seen = m_received;
  while (!ready() && !m_done) {
    int running = 0;
    if (CURLMcode const code = curl_multi_perform(m_multi, &running); code != CURLM_OK)
      return Fail(error, 0, curl_multi_strerror(code));
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      m_done = true;
      m_result = message->data.result;
    }
    // A finished transfer is not judged any more: all its bytes are in.
    if (!m_done && m_options.watch && !m_options.watch(m_bodyReceived, error)) return false;
    if (ready() || m_done) break;
    // One look at the clock per turn, for both time-outs.
    auto const now = m_mediator.Now();
    // The total time-out counts from the session's opening, so later requests on one session get
    // less time.
    if (m_options.totalTimeout.count() > 0 && now - m_opened >= m_options.totalTimeout) {
      auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(m_options.totalTimeout).count();
      return Fail(
          error, 0,
          "Timeout was reached: the request took longer than " + std::to_string(seconds) + " seconds");
    }
    // Any header or body byte restarts the stall clock.
    if (m_received != seen) {
      seen = m_received;
      lastProgress = now;
    } else if (now - lastProgress >= m_options.receiveTimeout) {
      auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(m_options.receiveTimeout).count();
      return Fail(error, 0,
                  "Timeout was reached: no data received for " + std::to_string(seconds) + " seconds");
    }
    curl_multi_poll(m_multi, nullptr, 0, kPollMs, nullptr);
  }
  return true;
}

// Sets up the easy handle and runs the transfer to the final headers, so StatusCode and
// ContentLengthText hold their answer once this returns true.
bool CurlResponse::Open(std::string const& url, Error* error) {
  if (!m_easy || !m_multi) return Fail(error, 0, "cannot start an HTTP request");
  if (!HasHttpScheme(url)) return Fail(error, 0, "The URL does not use a recognized protocol: " + url);
  std::string const userAgent = ToUtf8(m_mediator.UserAgent());
  // curl copies string options, so these locals may end with Open.
  std::string const address = EncodeUnsafeBytes(url);
  curl_easy_setopt(m_easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(m_easy, CURLOPT_USERAGENT, userAgent.c_str());
  // Both the first address and every redirect target are limited to http and https.
  curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Keeps curl from using signals for its time-outs, which matters when requests run off the main
  // thread.
  curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorText);
  curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CurlResponse::OnHeader);
  // The callbacks receive this pointer, so the response must not move; copying is deleted and
  // OpenUrl keeps it on the heap.
  curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlResponse::OnBody);
  curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
  // A zero connect time-out leaves curl's own default in place.
  if (m_options.connectTimeout.count() > 0)
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.connectTimeout.count()));
  if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK)
    return Fail(error, 0, "cannot start an HTTP request");
  if (!Pump([this] { return m_headersDone; }, error)) return false;
  // Pump also stops when the transfer ended without a final header block. The curl error is then
  // reported, or a complaint about the response when curl saw none.
  if (m_headersDone) return true;
  if (m_result != CURLE_OK) return FailWithTransferError(error);
  return Fail(error, 0, "The server returned an invalid or unrecognized response");
}

// Fills buffer from held bytes first, then resumes a paused transfer, then pumps for more. It
// returns fewer than size bytes only at the end of the body, 0 once that is drained, and nullopt
// on failure.
std::optional<std::size_t> CurlResponse::Read(char* buffer, std::size_t size, Error* error) {
  std::size_t got = 0;
  while (got < size) {
    if (HasBufferedBytes()) {
      std::size_t const n = std::min(size - got, m_buffer.size() - m_offset);
      std::memcpy(buffer + got, m_buffer.data() + m_offset, n);
      got += n;
      m_offset += n;
      if (m_offset == m_buffer.size()) {
        // Resetting once drained keeps the buffer bounded by what the reader has not taken, not by
        // the body's size.
        m_buffer.clear();
        m_offset = 0;
      }
      continue;
    }
    if (m_done) {
      // A connection closed before the announced length ends the body; the caller counts the bytes.
      if (m_result == CURLE_OK || m_result == CURLE_PARTIAL_FILE) break;
      return FailWithTransferError(error), std::nullopt;
    }
    if (m_paused) {
      // Resuming can make curl deliver the refused chunk again, even inside curl_easy_pause, so
      // the loop checks the buffer before pumping.
      m_paused = false;
      curl_easy_pause(m_easy, CURLPAUSE_CONT);
      continue;
    }
    if (!Pump([this] { return HasBufferedBytes(); }, error)) return std::nullopt;
  }
  return got;
}

// Gives each OpenUrl a new response that shares the session's mediator, options and opening time.
// A response that fails to open is destroyed and nullptr is returned with error filled.
class CurlSession final : public HttpSession {
 public:
  CurlSession(HttpMediator const& mediator, HttpOptions const& options)
      : m_mediator(mediator), m_options(options), m_opened(mediator.Now()) {}
  std::unique_ptr<HttpResponse> OpenUrl(std::wstring const& url, Error* error) override {
    auto response = std::make_unique<CurlResponse>(m_mediator, m_options, m_opened);
    if (!response->Open(ToUtf8(url), error)) return nullptr;
    return response;
  }

 private:
  HttpMediator const& m_mediator;
  HttpOptions const m_options;
  std::chrono::steady_clock::time_point const m_opened;
};

}  // namespace

std::unique_ptr<HttpSession> OpenHttpSession(HttpMediator const& mediator, HttpOptions const& options) {
  // The mediator must outlive the session and every response it opens.
  InitCurlOnce();
  return std::make_unique<CurlSession>(mediator, options);
}

}  // namespace platform
