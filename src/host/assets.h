#pragma once

// The page's files, stored Brotli-compressed inside the executable.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calepa {

struct EmbeddedAsset {
  std::string_view path;        // request path, starting with "/"
  std::string_view compressed;  // Brotli block; paths with equal content share one
  std::size_t size;             // size of the decompressed content
};

// The table built from the page build (or the placeholder page when the page
// was not built yet).
std::span<const EmbeddedAsset> embeddedAssets();

// Media type of a request path, from its extension; text types carry a UTF-8
// charset. Unknown extensions give "application/octet-stream".
std::string_view mediaTypeFor(std::string_view path);

// Decompresses a Brotli block of known size; nothing when the block is corrupt.
std::optional<std::string> decompressBrotli(std::string_view compressed, std::size_t size);

// Whether an Accept-Encoding header value admits "br" (a q of 0 refuses it).
bool acceptsBrotli(std::string_view acceptEncoding);

struct AssetReply {
  std::string mediaType;
  std::string body;
  bool brotli = false;     // the body is the compressed block (Content-Encoding: br)
  bool immutable = false;  // content-hashed file under /assets/
};

// Answers a GET of an asset path. "/" serves "/index.html", in which the
// placeholder __CALEPA_THEME_MODE__ is replaced by the theme mode, and
// __CALEPA_BOOT__ by the boot answer that `pageBoot` gives (JSON, its "<"
// escaped so that it cannot end the script element holding it), or by null
// without one: the page then asks for it. A path without extension that
// names no asset is one of the page's own routes and also serves the page.
// Nothing when the path names no asset.
std::optional<AssetReply> serveAsset(std::span<const EmbeddedAsset> table, std::string_view path,
                                     bool clientAcceptsBrotli, std::string_view themeMode,
                                     const std::function<std::string()>& pageBoot = nullptr);

}  // namespace calepa
