/*
 * Checks how page assets are found, decompressed and answered, first on small tables compressed on
 * the spot, then on the table compiled into the program. A table entry pairs a path with a Brotli
 * block and the size of its content once decompressed. Entries only view their blocks, so the
 * strings behind a table must outlive the calls that use it. serveAsset either hands out the
 * stored block or decompresses it, and it fills in the page's placeholders. The tests on the
 * compiled table first assert what they need from it, so that an empty table or one without the
 * page build cannot pass.
 */
#include "host/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace calepa {
namespace {

// Stands in for the build step that makes the blocks. It checks with EXPECT because the ASSERT
// macros return without a value, which a function returning a string does not allow.
std::string compress(const std::string& text) {
  // The encoder takes this variable as the room available and writes back the number of bytes it
  // produced.
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  // Without this cut the unused room would stay as trailing zero bytes, and comparisons with the
  // served body would include them.
  out.resize(size);
  return out;
}

// A small table shaped like the page build: the page, a script, and one block
// shared by two icon paths.
class AssetTable : public ::testing::Test {
 protected:
  // The placeholder in the script is what serveAsset replaces with the theme mode it is given.
  const std::string page = "<html><script>var mode = \"__CALEPA_THEME_MODE__\";</script></html>";
  const std::string script = "console.log('calepa');";
  const std::string icon = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  // Members are initialised in the order they are declared, so the texts must stay above their
  // blocks and the blocks above the table.
  const std::string pageBlock = compress(page);
  const std::string scriptBlock = compress(script);
  const std::string iconBlock = compress(icon);
  // The size given is that of the plain text, not of the block, since decompression is checked
  // against it.
  const std::vector<EmbeddedAsset> table = {
      {"/index.html", pageBlock, page.size()},
      {"/assets/index-abc123.js", scriptBlock, script.size()},
      {"/favicon.svg", iconBlock, icon.size()},
      {"/icons/icon.svg", iconBlock, icon.size()},
  };
};

// The last rows hold the edge cases: an extension in capitals still counts, a dot in a folder name
// is not an extension, and an unknown or absent extension gives the generic binary type.
TEST(MediaType, ByExtension) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-abc.js", "text/javascript; charset=utf-8"},
      {"/assets/index-abc.css", "text/css; charset=utf-8"},
      {"/manifest.webmanifest", "application/manifest+json; charset=utf-8"},
      {"/icons.svg", "image/svg+xml; charset=utf-8"},
      {"/favicon.png", "image/png"},
      {"/favicon.ico", "image/x-icon"},
      {"/font.WOFF2", "font/woff2"},
      {"/no-extension", "application/octet-stream"},
      {"/dir.d/file", "application/octet-stream"},
      {"/archive.xyz", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(mediaTypeFor(c.path), c.type) << c.path;
}

// The coding must match as a whole name, so "brotli" is not "br", while case and surrounding
// spaces do not matter. A quality of zero is a refusal however many decimals it has.
TEST(AcceptsBrotli, ReadsTheHeader) {
  const struct {
    const char* header;
    bool accepts;
  } cases[] = {
      {"gzip, deflate, br", true},
      {"br", true},
      {"BR;q=0.5", true},
      {"gzip, br;q=0", false},
      {"br;q=0.000", false},
      {"gzip, deflate", false},
      {"", false},
      {"brotli", false},
      {" gzip ,  br ", true},
  };
  for (const auto& c : cases) EXPECT_EQ(acceptsBrotli(c.header), c.accepts) << c.header;
}

// For a client that accepts Brotli the body is the stored block, byte for byte, with no
// decompression on the way.
TEST_F(AssetTable, ServesCompressedOrPlainAsTheClientAccepts) {
  auto compressed = serveAsset(table, "/assets/index-abc123.js", true, "system");
  ASSERT_TRUE(compressed);
  EXPECT_TRUE(compressed->brotli);
  EXPECT_EQ(compressed->body, scriptBlock);
  EXPECT_TRUE(compressed->immutable);

  auto plain = serveAsset(table, "/assets/index-abc123.js", false, "system");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->brotli);
  EXPECT_EQ(plain->body, script);
  EXPECT_EQ(plain->mediaType, "text/javascript; charset=utf-8");
}

// The boot answer written into the page cannot end its script element; a
// page served without one finds null there and asks for it.
TEST(PageBoot, IsWrittenIntoThePageWithItsScriptEndEscaped) {
  const std::string page =
      "<script id=\"calepa-boot\" type=\"application/json\">__CALEPA_BOOT__</script>";
  const std::string block = compress(page);
  const std::vector<EmbeddedAsset> table = {{"/index.html", block, page.size()}};
  const auto boot = [] { return std::string(R"({"texts": {"x": "</script><b>"}})"); };
  // Each less-than sign of the boot text comes out as a JSON escape, which a JSON parser reads
  // back as the same character. Greater-than signs stay as they are. The raw string keeps the
  // backslash literal.
  EXPECT_EQ(serveAsset(table, "/", false, "light", boot)->body,
            R"(<script id="calepa-boot" type="application/json">{"texts": {"x": )"
            R"("\u003c/script>\u003cb>"}}</script>)");
  // With no boot callback the placeholder becomes null, so the element still holds valid JSON.
  EXPECT_EQ(serveAsset(table, "/", false, "light")->body,
            R"(<script id="calepa-boot" type="application/json">null</script>)");
}

// Paths without a file extension, such as /accounts/1234, are page routes and get the page. It
// goes out plain even to a client that accepts Brotli, because the stored block still contains the
// placeholder.
TEST_F(AssetTable, RootAndPageRoutesServeThePageWithTheTheme) {
  for (const char* path : {"/", "/index.html", "/settings", "/accounts/1234"}) {
    auto reply = serveAsset(table, path, true, "dark");
    ASSERT_TRUE(reply) << path;
    EXPECT_FALSE(reply->brotli) << path;
    EXPECT_EQ(reply->mediaType, "text/html; charset=utf-8");
    EXPECT_EQ(reply->body, "<html><script>var mode = \"dark\";</script></html>") << path;
  }
}

// A path with an extension gets no fallback to the page, even one as close as /index.htm.
TEST_F(AssetTable, UnknownFilesAreNotFound) {
  for (const char* path : {"/missing.js", "/assets/other.css", "/index.htm"}) {
    EXPECT_FALSE(serveAsset(table, path, false, "system")) << path;
  }
}

TEST_F(AssetTable, SharedBlockServesIdenticalBytes) {
  for (bool br : {false, true}) {
    auto first = serveAsset(table, "/favicon.svg", br, "system");
    auto second = serveAsset(table, "/icons/icon.svg", br, "system");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body, second->body);
  }
}

// The declared size must match exactly: "hello" has 5 bytes, so 4 gives no result and 5 gives the
// text.
TEST(Decompress, RefusesACorruptBlock) {
  EXPECT_FALSE(decompressBrotli("not brotli at all", 10));
  std::string block = compress("hello");
  EXPECT_FALSE(decompressBrotli(block, 4));  // the size does not match
  EXPECT_EQ(decompressBrotli(block, 5), "hello");
}

// The table compiled into the program: every entry decompresses to its size,
// the page is there, and paths of equal content share their block.
TEST(EmbeddedAssets, AreWholeAndShareEqualContent) {
  auto table = embeddedAssets();
  ASSERT_FALSE(table.empty());
  bool hasPage = false;
  for (const auto& asset : table) {
    hasPage = hasPage || asset.path == "/index.html";
    auto content = decompressBrotli(asset.compressed, asset.size);
    ASSERT_TRUE(content) << asset.path;
    for (const auto& other : table) {
      // An entry trivially shares its block with itself, so only other entries are compared.
      if (&other == &asset) continue;
      auto otherContent = decompressBrotli(other.compressed, other.size);
      if (otherContent == content) {
        // Comparing addresses rather than bytes is the point: two equal blocks stored twice would
        // have equal bytes but different addresses.
        EXPECT_EQ(other.compressed.data(), asset.compressed.data()) << asset.path << other.path;
      }
    }
  }
  EXPECT_TRUE(hasPage);
  auto root = serveAsset(table, "/", false, "light");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->body.find("__CALEPA_THEME_MODE__"), std::string::npos);
}

// Whether the table holds the page build (its scripts and stylesheet under
// /assets/): every build embeds it, never a page of another kind.
bool holdsThePageBuild(std::span<const EmbeddedAsset> table) {
  return std::any_of(table.begin(), table.end(),
                     [](const EmbeddedAsset& asset) { return asset.path.starts_with("/assets/"); });
}

// Finds an exact path only, with no fallback to the page. The pointer leads into the table and is
// null when no entry has the path.
const EmbeddedAsset* assetAt(std::span<const EmbeddedAsset> table, std::string_view path) {
  for (const auto& asset : table) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

// The width of a PNG image, read from its header.
unsigned pngWidth(const std::string& png) {
  // A PNG starts with an 8-byte signature, then the header chunk's length and type take 4 bytes
  // each, which puts the width at bytes 16 to 19 and the height after it. Anything else gives 0.
  if (png.size() < 24 || !png.starts_with("\x89PNG")) return 0;
  unsigned width = 0;
  // The width is stored with its high byte first: 0, 0, 2, 0 gives 2 << 8, which is 512. The cast
  // matters for a byte such as 192, which a signed char would turn negative and so set all the
  // higher bits.
  for (int i = 16; i < 20; ++i) width = width << 8 | static_cast<unsigned char>(png[i]);
  return width;
}

// The icons that browsers, the system and the page ask for.
TEST(EmbeddedAssets, ServeEveryIconWithItsType) {
  auto table = embeddedAssets();
  ASSERT_TRUE(holdsThePageBuild(table)) << "the page build is not embedded";
  const struct {
    const char* path;
    const char* type;
    unsigned width;  // of a PNG image
  } cases[] = {
      {"/icons.svg", "image/svg+xml; charset=utf-8", 0},
      {"/icons/icon.svg", "image/svg+xml; charset=utf-8", 0},
      {"/favicon.svg", "image/svg+xml; charset=utf-8", 0},
      {"/favicon.png", "image/png", 192},
      {"/favicon.ico", "image/x-icon", 0},
      {"/icons/favicon.ico", "image/x-icon", 0},
      {"/icons/icon-16.png", "image/png", 16},
      {"/icons/icon-32.png", "image/png", 32},
      {"/icons/icon-48.png", "image/png", 48},
      {"/icons/icon-180.png", "image/png", 180},
      {"/icons/icon-192.png", "image/png", 192},
      {"/icons/icon-512.png", "image/png", 512},
  };
  for (const auto& c : cases) {
    auto reply = serveAsset(table, c.path, false, "light");
    ASSERT_TRUE(reply) << c.path;
    EXPECT_EQ(reply->mediaType, c.type) << c.path;
    // A width of 0 in the table marks an image whose width is not checked.
    if (c.width != 0) {
      EXPECT_EQ(pngWidth(reply->body), c.width) << c.path;
    }
  }
  auto sprite = serveAsset(table, "/icons.svg", false, "light");
  EXPECT_NE(sprite->body.find("<symbol id=\"calepa\""), std::string::npos);
}

TEST(EmbeddedAssets, IconPairsShareOneBlock) {
  auto table = embeddedAssets();
  ASSERT_TRUE(holdsThePageBuild(table)) << "the page build is not embedded";
  const std::pair<const char*, const char*> pairs[] = {
      {"/favicon.svg", "/icons/icon.svg"},
      {"/favicon.png", "/icons/icon-192.png"},
      {"/favicon.ico", "/icons/favicon.ico"},
  };
  for (const auto& [first, second] : pairs) {
    const EmbeddedAsset* a = assetAt(table, first);
    const EmbeddedAsset* b = assetAt(table, second);
    ASSERT_TRUE(a && b) << first << " " << second;
    EXPECT_EQ(a->compressed.data(), b->compressed.data()) << first;
    for (bool br : {false, true}) {
      EXPECT_EQ(serveAsset(table, first, br, "light")->body,
                serveAsset(table, second, br, "light")->body)
          << first;
    }
  }
}

// Every file the page names by an absolute path is served.
TEST(EmbeddedAssets, ServeWhatThePageNames) {
  auto table = embeddedAssets();
  ASSERT_TRUE(holdsThePageBuild(table)) << "the page build is not embedded";
  const std::string page = serveAsset(table, "/", false, "light")->body;
  int named = 0;
  for (std::string_view attribute : {"href=\"/", "src=\"/"}) {
    for (std::size_t at = page.find(attribute); at != std::string::npos;
         at = page.find(attribute, at + 1)) {
      // The search text ends with the slash that begins the path, so the path starts at its last
      // character: href="/ has 7 characters, and a match at 100 puts the slash at 106.
      const std::size_t start = at + attribute.size() - 1;
      const std::string path = page.substr(start, page.find('"', start) - start);
      // Looked up in the table itself, because serveAsset would answer a missing path without an
      // extension with the page.
      EXPECT_TRUE(assetAt(table, path)) << path;
      ++named;
    }
  }
  // Keeps the test from passing when the loops found no path to check.
  EXPECT_GT(named, 0);
}

}  // namespace
}  // namespace calepa
