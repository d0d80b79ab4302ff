/*
 * Answers requests for the interface's files from a table of Brotli-compressed assets built into
 * the program. serveAsset finds the asset, falls back to the index page for paths that look like
 * page routes, and returns the stored bytes or a decompressed copy, depending on what the client
 * accepts. The index page is always decompressed, because its placeholders are filled in for each
 * reply. acceptsBrotli reads the request header from which a caller can learn whether compressed
 * bytes may be sent.
 */
#include "host/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

namespace calepa {
namespace {

constexpr std::string_view kThemePlaceholder = "__CALEPA_THEME_MODE__";
constexpr std::string_view kBootPlaceholder = "__CALEPA_BOOT__";

// The search resumes after the inserted value, so a value that contains the placeholder is not
// expanded again and cannot loop forever.
void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

// JSON that may stand inside a script element: "<" only occurs in its
// strings, where \u003c reads the same.
std::string scriptSafeJson(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

const EmbeddedAsset* findAsset(std::span<const EmbeddedAsset> table, std::string_view path) {
  for (const auto& asset : table) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

// Only the last segment counts: "/v1.2/page" has no extension, "/page.js" has one.
bool hasExtension(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last.find('.') != std::string_view::npos;
}

}  // namespace

std::string_view mediaTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".webmanifest", "application/manifest+json; charset=utf-8"},
      {".svg", "image/svg+xml; charset=utf-8"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".jpg", "image/jpeg"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  }};
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory name, so "/v1.2/page" gets the generic
  // type.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  // Lowered to match the table, so ".PNG" is found as ".png". Only the part from the last dot is
  // compared.
  std::string extension = lower(path.substr(dot));
  for (const auto& [ext, type] : kTypes) {
    if (ext == extension) return type;
  }
  return "application/octet-stream";
}

// `size` must be the exact decoded size. Content that is longer does not fit the buffer and
// content that is shorter fails the size comparison, so both give nothing, as corrupt data does.
std::optional<std::string> decompressBrotli(std::string_view compressed, std::size_t size) {
  std::string out(size, '\0');
  std::size_t decodedSize = size;
  // A zero-length output buffer needs a valid pointer all the same.
  std::uint8_t empty = 0;
  auto* target = size == 0 ? &empty : reinterpret_cast<std::uint8_t*>(out.data());
  if (BrotliDecoderDecompress(compressed.size(),
                              reinterpret_cast<const std::uint8_t*>(compressed.data()),
                              &decodedSize, target) != BROTLI_DECODER_RESULT_SUCCESS ||
      decodedSize != size) {
    return std::nullopt;
  }
  return out;
}

// The first "br" item decides, and later ones are not read. "gzip, br;q=0.5" accepts and "br;q=0"
// refuses, as does a header without "br", including one that only has "*".
bool acceptsBrotli(std::string_view acceptEncoding) {
  while (!acceptEncoding.empty()) {
    std::size_t comma = acceptEncoding.find(',');
    std::string_view item = acceptEncoding.substr(0, comma);
    // Consumes the item before it is examined, so the `continue` below still moves on. Without a
    // comma the rest becomes empty and the loop ends.
    acceptEncoding = comma == std::string_view::npos ? "" : acceptEncoding.substr(comma + 1);
    std::size_t semi = item.find(';');
    std::string coding = lower(trim(item.substr(0, semi)));
    if (coding != "br") continue;
    if (semi == std::string_view::npos) return true;
    std::string params = lower(item.substr(semi + 1));
    std::string_view p = trim(params);
    if (p.rfind("q=", 0) == 0) {
      // The weight is not parsed as a number: any character other than "0" and "." admits the
      // coding. For "0.5" that is the 5; an empty weight has none and refuses.
      std::string_view q = trim(p.substr(2));
      // q=0, q=0.0, q=0.000 refuse the coding; any other weight admits it.
      return q.find_first_not_of("0.") != std::string_view::npos;
    }
    return true;
  }
  return false;
}

// Gives nothing when no asset matches or when decompression fails. pageBoot may be empty, and is
// called only for an index page that contains the boot placeholder.
std::optional<AssetReply> serveAsset(std::span<const EmbeddedAsset> table, std::string_view path,
                                     bool clientAcceptsBrotli, std::string_view themeMode,
                                     const std::function<std::string()>& pageBoot) {
  if (path == "/") path = "/index.html";
  const EmbeddedAsset* asset = findAsset(table, path);
  // A missing path without an extension gets the index page, while a missing "/assets/app.js"
  // stays not found instead of receiving HTML. The path is rewritten as well, because the media
  // type, the immutable flag and the page branch below depend on it.
  if (asset == nullptr && !hasExtension(path)) {
    asset = findAsset(table, "/index.html");
    path = "/index.html";
  }
  if (asset == nullptr) return std::nullopt;

  AssetReply reply;
  reply.mediaType = std::string(mediaTypeFor(path));
  reply.immutable = path.starts_with("/assets/");
  if (path == "/index.html") {
    auto page = decompressBrotli(asset->compressed, asset->size);
    if (!page) return std::nullopt;
    // The theme is filled in before the boot data, so boot data that happens to contain the theme
    // placeholder is left untouched.
    replaceAll(*page, kThemePlaceholder, themeMode);
    if (page->find(kBootPlaceholder) != std::string::npos) {
      // Without a pageBoot function the page receives the JSON value null, so the placeholder
      // never remains in the reply.
      replaceAll(*page, kBootPlaceholder, pageBoot ? scriptSafeJson(pageBoot()) : "null");
    }
    reply.body = std::move(*page);
    return reply;
  }
  if (clientAcceptsBrotli) {
    // The bytes go out as stored, and the brotli flag tells the caller that the body is still
    // compressed.
    reply.body = std::string(asset->compressed);
    reply.brotli = true;
    return reply;
  }
  auto content = decompressBrotli(asset->compressed, asset->size);
  if (!content) return std::nullopt;
  reply.body = std::move(*content);
  return reply;
}

}  // namespace calepa
