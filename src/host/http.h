#pragma once

// The request and answer shapes shared by both transports (the loopback HTTP
// server and the web view's custom scheme), so that one router serves both.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calepa {

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // decoded path, starting with "/"
  std::string query;   // raw text after "?", without it
  // Header names in lower case, in arrival order.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that (lower-case) name, or nullptr.
  const std::string* header(std::string_view name) const;
};

// Writes one piece of a streamed answer; false once the client is gone.
using StreamWrite = std::function<bool(std::string_view piece)>;

struct HttpResponse {
  int status = 200;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;  // besides type and length
  std::string body;
  // When set, the answer is a stream (server-sent events): its head goes
  // without a length, then `stream` writes pieces until it returns, and the
  // connection closes. `ended` turns true when the server stops or the client
  // has gone; the stream asks it at least twice a second and then returns.
  std::function<void(const StreamWrite& write, const std::function<bool()>& ended)> stream;
};

// The reason phrase of a status code ("OK", "Not Found", ...).
std::string_view reasonPhrase(int status);

// Decodes %XX escapes; nothing-like input (a bad escape, an encoded NUL) gives
// false and leaves out unspecified.
bool percentDecode(std::string_view text, std::string& out);

// The value of one parameter of a query string ("a=1&b=x%20y"), decoded; "+"
// stands for a space. Empty when absent.
std::string queryParameter(std::string_view query, std::string_view name);

// Splits a request target ("/api/views/settings?x=1") into a decoded path and
// the raw query. False for a target that is not an absolute path or does not
// decode, or whose path holds a "." or ".." segment.
bool splitTarget(std::string_view target, std::string& path, std::string& query);

// The largest request body either transport takes.
inline constexpr std::size_t kMaxRequestBodyBytes = 64 * 1024 * 1024;

// The window's page is served from this address only.
inline constexpr std::string_view kAppOrigin = "calepa://app";

// Splits an address of the window's scheme ("calepa://app/api/boot?x=1") as
// splitTarget splits a target. False for any other scheme or host: only the
// app's own address is routed.
bool splitAppUri(std::string_view uri, std::string& path, std::string& query);

// The policy every page of the program is served with: its own scripts,
// styles, images and requests only, no inline script, no other origin.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; font-src 'self'; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

}  // namespace calepa
