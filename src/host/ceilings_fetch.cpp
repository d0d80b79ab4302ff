/*
 * Fetches one fixed page through a libcurl opened at run time. fetchCeilingsPage gets the function
 * table from curl(), which loads it once per process, then makes one request per attempt with a
 * new handle. The reply gathers in a size-capped Body through writeBody. A redirect to the same
 * address starts another attempt; other outcomes end the loop with the text or a reason.
 */
#include "host/ceilings_fetch.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>
#include <optional>

namespace calepa {
namespace {

// libcurl and its TLS stack are loaded at the first refresh, not at every
// start: the command-line verbs and most sessions never fetch the page.
struct Curl {
  // Each pointer takes its type from the curl headers, so calls through the table are still
  // checked by the compiler.
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_perform) easyPerform = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
  // The target type is deduced from the field passed in, so name and field must be paired
  // correctly by the caller; the compiler cannot notice a mismatch.
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

// The loaded and initialised library, or nullptr when it cannot be had.
const Curl* curl() {
  // The static initialiser runs once, even with several threads calling. A failure is kept too:
  // later calls return nullptr without trying again until the program restarts.
  static const std::optional<Curl> loaded = []() -> std::optional<Curl> {
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Curl functions;
    // The || chain stops at the first missing symbol, so globalInit is called only once every
    // pointer is bound.
    if (!bind(library, "curl_global_init", functions.globalInit) ||
        !bind(library, "curl_easy_init", functions.easyInit) ||
        !bind(library, "curl_easy_cleanup", functions.easyCleanup) ||
        !bind(library, "curl_easy_setopt", functions.easySetopt) ||
        !bind(library, "curl_easy_perform", functions.easyPerform) ||
        !bind(library, "curl_easy_getinfo", functions.easyGetinfo) ||
        !bind(library, "curl_easy_strerror", functions.easyStrerror) ||
        !bind(library, "curl_slist_append", functions.slistAppend) ||
        !bind(library, "curl_slist_free_all", functions.slistFreeAll) ||
        functions.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      return std::nullopt;
    }
    return functions;
  }();
  return loaded ? &*loaded : nullptr;
}

struct EasyDeleter {
  // A handle exists only if curl() gave a table, and unique_ptr skips null pointers, so the
  // dereference holds.
  void operator()(CURL* handle) const noexcept { curl()->easyCleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* list) const noexcept { curl()->slistFreeAll(list); }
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
  // A chunk is taken whole or not at all, and filling the cap exactly is allowed: with a cap of
  // 100 and 90 bytes held, 10 more fit but 11 end the transfer.
  if (body->text.size() + length > body->cap) {
    body->overCap = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  body->text.append(data, length);
  return length;
}

CeilingsFetchResult failed(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

CeilingsFetchResult fetchCeilingsPage(const CeilingsFetchLimits& limits,
                                      const std::optional<CeilingsTestServer>& test) {
  const Curl* const library = curl();
  if (library == nullptr) return failed("libcurl could not be loaded and initialised");
  const std::string address(kCeilingsPageAddress);
  // Redirections are followed by hand, so that each target is checked before
  // anything is sent to it: only the allowed address itself is followed.
  for (int attempt = 0; attempt <= limits.maxRedirects; ++attempt) {
    EasyHandle handle(library->easyInit());
    if (!handle) return failed("libcurl could not make a handle");
    CURL* easy = handle.get();
    Body body;
    body.cap = limits.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};
    // libcurl keeps pointers to this list, the body and the error buffer, so all three must
    // outlive easyPerform.
    Slist connectTo;
    library->easySetopt(easy, CURLOPT_ERRORBUFFER, errorText);
    library->easySetopt(easy, CURLOPT_URL, address.c_str());
    library->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    library->easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    library->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    library->easySetopt(easy, CURLOPT_HTTPGET, 1L);
    library->easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    library->easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    library->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);  // requests run on worker threads
    library->easySetopt(easy, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    library->easySetopt(easy, CURLOPT_TIMEOUT, limits.totalSeconds);
    // This refuses a size announced as too large; the cap in writeBody also covers replies that
    // announce none.
    library->easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                        static_cast<curl_off_t>(limits.maxBodyBytes));
    library->easySetopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    library->easySetopt(easy, CURLOPT_WRITEDATA, &body);
    if (test) {
      // An empty string turns off proxies, including those set in the environment.
      library->easySetopt(easy, CURLOPT_PROXY, "");
      connectTo.reset(library->slistAppend(nullptr, ("::" + test->connectTo).c_str()));
      library->easySetopt(easy, CURLOPT_CONNECT_TO, connectTo.get());
      library->easySetopt(easy, CURLOPT_CAINFO, test->caFile.c_str());
      library->easySetopt(easy, CURLOPT_CAPATH, nullptr);
    }

    const CURLcode code = library->easyPerform(easy);
    // Tested before the general failure, since writeBody's refusal would otherwise be reported as
    // a plain write error.
    if (body.overCap || code == CURLE_FILESIZE_EXCEEDED) {
      return failed("the page is larger than the limit");
    }
    if (code != CURLE_OK) {
      return failed(std::string(library->easyStrerror(code)) +
                    (errorText[0] != '\0' ? std::string(": ") + errorText : std::string()));
    }
    long status = 0;
    library->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
      char* target = nullptr;
      library->easyGetinfo(easy, CURLINFO_REDIRECT_URL, &target);
      // The target is null when the reply names no location. The match is exact, so even an added
      // trailing slash is refused.
      if (target == nullptr || std::string_view(target) != address) {
        return failed("redirected away from the allowed address");
      }
      continue;
    }
    if (status < 200 || status > 299) return failed("status " + std::to_string(status));
    return {std::move(body.text), {}};
  }
  // With maxRedirects at 3, four requests are made, and a redirect answering the fourth ends here.
  return failed("too many redirections");
}

}  // namespace calepa
