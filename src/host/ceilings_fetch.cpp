#include "host/ceilings_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace calepa {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct Body {
  std::string text;
  std::size_t cap = 0;
  bool overCap = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t length = size * count;
  if (body->text.size() + length > body->cap) {
    body->overCap = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  body->text.append(data, length);
  return length;
}

bool globalInit() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return initialised;
}

CeilingsFetchResult failed(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

CeilingsFetchResult fetchCeilingsPage(const CeilingsFetchLimits& limits,
                                      const std::optional<CeilingsTestServer>& test) {
  if (!globalInit()) return failed("libcurl could not be initialised");
  const std::string address(kCeilingsPageAddress);
  // Redirections are followed by hand, so that each target is checked before
  // anything is sent to it: only the allowed address itself is followed.
  for (int attempt = 0; attempt <= limits.maxRedirects; ++attempt) {
    EasyHandle handle(curl_easy_init());
    if (!handle) return failed("libcurl could not make a handle");
    CURL* curl = handle.get();
    Body body;
    body.cap = limits.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};
    Slist connectTo;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // requests run on worker threads
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (test) {
      curl_easy_setopt(curl, CURLOPT_PROXY, "");
      connectTo.reset(curl_slist_append(nullptr, ("::" + test->connectTo).c_str()));
      curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo.get());
      curl_easy_setopt(curl, CURLOPT_CAINFO, test->caFile.c_str());
      curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }

    const CURLcode code = curl_easy_perform(curl);
    if (body.overCap || code == CURLE_FILESIZE_EXCEEDED) {
      return failed("the page is larger than the limit");
    }
    if (code != CURLE_OK) {
      return failed(std::string(curl_easy_strerror(code)) +
                    (errorText[0] != '\0' ? std::string(": ") + errorText : std::string()));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
      char* target = nullptr;
      curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target);
      if (target == nullptr || std::string_view(target) != address) {
        return failed("redirected away from the allowed address");
      }
      continue;
    }
    if (status < 200 || status > 299) return failed("status " + std::to_string(status));
    return {std::move(body.text), {}};
  }
  return failed("too many redirections");
}

}  // namespace calepa
