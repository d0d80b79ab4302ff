#include "host/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace calepa {
namespace {

std::string compress(const std::string& text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A small table shaped like the page build: the page, a script, and one block
// shared by two icon paths.
class AssetTable : public ::testing::Test {
 protected:
  const std::string page = "<html><script>var mode = \"__CALEPA_THEME_MODE__\";</script></html>";
  const std::string script = "console.log('calepa');";
  const std::string icon = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  const std::string pageBlock = compress(page);
  const std::string scriptBlock = compress(script);
  const std::string iconBlock = compress(icon);
  const std::vector<EmbeddedAsset> table = {
      {"/index.html", pageBlock, page.size()},
      {"/assets/index-abc123.js", scriptBlock, script.size()},
      {"/favicon.svg", iconBlock, icon.size()},
      {"/icons/icon.svg", iconBlock, icon.size()},
  };
};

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

TEST_F(AssetTable, RootAndPageRoutesServeThePageWithTheTheme) {
  for (const char* path : {"/", "/index.html", "/settings", "/accounts/1234"}) {
    auto reply = serveAsset(table, path, true, "dark");
    ASSERT_TRUE(reply) << path;
    EXPECT_FALSE(reply->brotli) << path;
    EXPECT_EQ(reply->mediaType, "text/html; charset=utf-8");
    EXPECT_EQ(reply->body, "<html><script>var mode = \"dark\";</script></html>") << path;
  }
}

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
      if (&other == &asset) continue;
      auto otherContent = decompressBrotli(other.compressed, other.size);
      if (otherContent == content) {
        EXPECT_EQ(other.compressed.data(), asset.compressed.data()) << asset.path << other.path;
      }
    }
  }
  EXPECT_TRUE(hasPage);
  auto root = serveAsset(table, "/", false, "light");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->body.find("__CALEPA_THEME_MODE__"), std::string::npos);
}

}  // namespace
}  // namespace calepa
