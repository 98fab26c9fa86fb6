// One POST whose whole answer is held in memory: the signing tool asks a time-stamping authority.
#include <curl/curl.h>
#include <memory>
#include <mutex>

#include "platform/Http.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Answers longer than 1 MiB fail the transfer rather than grow without bound.
constexpr std::size_t kMaxAnswer = 1 << 20;

// size * count is the chunk's length; returning any other count makes curl abort with a write
// error.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
  auto* answer = static_cast<std::string*>(target);
  if (answer->size() + size * count > kMaxAnswer) return 0;  // ends the transfer with an error
  answer->append(data, size * count);
  return size * count;
}

}  // namespace

std::optional<std::string> HttpPost(std::wstring const& url, std::string const& contentType,
                                    std::string const& body, Error* error) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Freed on every return path, along with the header list below.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) return Fail(error, 0, "cannot start a request"), std::nullopt;
  std::string const address = ToUtf8(url);
  std::string answer;
  char errorText[CURL_ERROR_SIZE] = {};
  std::string const header = "Content-Type: " + contentType;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, header.c_str()), curl_slist_free_all);
  CURL* const handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // The whole request, from connecting to the last answer byte, must end within 60 seconds.
  // Redirects are not followed, because FOLLOWLOCATION stays off, so a 3xx answer fails below.
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  // curl does not copy this body, which lives until curl_easy_perform returns. The explicit size
  // lets it contain zero bytes instead of ending at the first one.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  // Blocks until the answer is in, the time-out hits or Collect refuses a chunk.
  CURLcode const result = curl_easy_perform(handle);
  if (result != CURLE_OK)
    return Fail(error, 0, address + ": " + (errorText[0] ? errorText : curl_easy_strerror(result))),
           std::nullopt;
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // Only 200 counts as success; any other status, including other 2xx codes, fails with the status
  // in the message.
  if (status != 200) return Fail(error, 0, address + " answered " + std::to_string(status)), std::nullopt;
  return answer;
}

}  // namespace platform
