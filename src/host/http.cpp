/*
 * Turns raw request addresses into a decoded path and a raw query, and looks up headers and query
 * parameters. splitAppUri strips the window's origin and hands the rest to splitTarget, which
 * relies on percentDecode, as queryParameter does. Separators are searched for before decoding,
 * while path checks run after it, so an escape can neither create a separator nor hide a refused
 * segment.
 */
#include "host/http.h"

#include <cctype>

namespace calepa {

// The comparison is exact, so both the stored names and the name asked for must be in lower case.
const std::string* HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 415:
      return "Unsupported Media Type";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 507:
      return "Insufficient Storage";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool percentDecode(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the percent sign: "%2" at the end of the text is refused, "%20"
    // is not.
    if (i + 2 >= text.size()) return false;
    int high = hexValue(text[i + 1]);
    int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    // For example "%C3" gives 12 * 16 + 3 = 195, one byte of a UTF-8 sequence; the bytes are not
    // checked as UTF-8 here.
    char c = static_cast<char>(high * 16 + low);
    if (c == '\0') return false;
    out += c;
    i += 2;
  }
  return true;
}

std::string queryParameter(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? "" : query.substr(amp + 1);
    std::size_t eq = pair.find('=');
    std::string key;
    std::string plusKey(pair.substr(0, eq));
    // Plus signs become spaces before the escapes are decoded, so "%2B" still yields a real plus:
    // "b=1%2B2+3" gives "1+2 3".
    for (char& c : plusKey) c = c == '+' ? ' ' : c;
    // A pair whose name does not decode is skipped. The first pair with the right name decides,
    // and if its value does not decode the result is empty, as for an absent parameter.
    if (!percentDecode(plusKey, key) || key != name) continue;
    std::string raw(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    for (char& c : raw) c = c == '+' ? ' ' : c;
    std::string value;
    return percentDecode(raw, value) ? value : std::string();
  }
  return {};
}

bool splitTarget(std::string_view target, std::string& path, std::string& query) {
  if (target.empty() || target.front() != '/') return false;
  // Searched in the raw text, so "/a%3Fb" is the path "/a?b" with no query.
  std::size_t mark = target.find('?');
  std::string_view rawPath = target.substr(0, mark);
  query = mark == std::string_view::npos ? "" : std::string(target.substr(mark + 1));
  std::size_t hash = query.find('#');
  if (hash != std::string::npos) query.resize(hash);
  if (!percentDecode(rawPath, path)) return false;
  // Dot segments are refused outright: no asset or route needs them.
  std::size_t start = 0;
  // Works on the decoded path, so "/%2e%2e/x" is refused just like "/../x". A trailing slash
  // leaves start equal to the size, which gives one empty segment and then ends the loop.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string_view segment = std::string_view(path).substr(
        start, slash == std::string::npos ? std::string::npos : slash - start);
    if (segment == "." || segment == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool splitAppUri(std::string_view uri, std::string& path, std::string& query) {
  if (!uri.starts_with(kAppOrigin)) return false;
  const std::string_view target = uri.substr(kAppOrigin.size());
  // "calepa://app" alone is the page; "calepa://apple/…" or "calepa://app:1/…" is not ours.
  if (target.empty()) return splitTarget("/", path, query);
  if (target.front() != '/') return false;
  return splitTarget(target, path, query);
}

}  // namespace calepa
