/*
 * Checks how request paths are mapped to compressed assets, how those are unpacked and how file
 * types are named. SmallTable compresses a few files with Brotli and owns the paths and bytes
 * behind its entries; page() shares one such table between the lookup and decompression tests. The
 * tests for damaged data and for a missing start page build their entries by hand instead. Lookup
 * is expected to answer each listed request, falling back to the start page, so the table must
 * contain one.
 */
#include "shell/src/core/asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelmarn::shell {
namespace {

// A small table built the way the packer builds one.
class SmallTable {
 public:
  explicit SmallTable(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [path, content] : files) {
      // Allocated for the worst case, since the packed length is known only after compression.
      auto packed = std::make_unique<std::vector<std::uint8_t>>(BrotliEncoderMaxCompressedSize(content.size()) + 16);
      // Goes in as the room available and comes back as the number of bytes written, to which the
      // buffer is then cut.
      std::size_t size = packed->size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                            reinterpret_cast<const std::uint8_t*>(content.data()), &size, packed->data());
      packed->resize(size);
      paths_.push_back(std::make_unique<std::string>(path));
      entries_.push_back(PackedAsset{*paths_.back(), mimeTypeFor(path), *packed, content.size()});
      // Moving the pointer leaves the byte vector itself where it is, so the entry made from it
      // just above is not disturbed.
      blobs_.push_back(std::move(packed));
    }
  }
  std::span<const PackedAsset> entries() const { return entries_; }

 private:
  // Paths and blobs sit behind unique_ptr so that their addresses stay the same when the outer
  // vectors grow; a view taken of one while filling the table remains good.
  std::vector<std::unique_ptr<std::string>> paths_;
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> blobs_;
  std::vector<PackedAsset> entries_;
};

const SmallTable& page() {
  // Built at the first call and kept until the program ends, so spans from entries() outlive the
  // tests. The wasm content gives its length, 8, because a plain literal would stop at its first
  // zero byte.
  static const SmallTable table({
      {"/index.html", "<!doctype html><title>Kelmarn</title>"},
      {"/assets/index-4f1c.js", "console.log('the game');"},
      {"/assets/mesher.wasm", std::string("\0asm\1\0\0\0", 8)},
      {"/models/colonist.glb", "glTF"},
      {"/fonts/PressStart2P.woff", "wOFF"},
      {"/flag lion.png", "png"},
      {"/empty.txt", ""},
  });
  return table;
}

TEST(AssetTable, AnswersEveryRequestFromTheTable) {
  const AssetTable table(page().entries());
  struct Case {
    std::string request;
    std::string served;
  };
  // The query and fragment are cut off, escapes are decoded (%61 is "a", %20 a space) and a
  // missing leading slash is supplied. Case matters, and so does a trailing slash. The explicit
  // length 26 keeps the zero byte inside the string: 21 characters, the zero, then ".png".
  const std::vector<Case> cases{
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/index-4f1c.js", "/assets/index-4f1c.js"},
      {"/assets/index-4f1c.js?v=3#top", "/assets/index-4f1c.js"},
      {"/assets/mesher.wasm", "/assets/mesher.wasm"},
      {"/flag%20lion.png", "/flag lion.png"},
      {"/%61ssets/index-4f1c.js", "/assets/index-4f1c.js"},
      {"assets/index-4f1c.js", "/assets/index-4f1c.js"},
      {"/empty.txt", "/empty.txt"},
      // Not in the table, however it is spelled: the start page, never a file of the machine.
      {"/missing.js", "/index.html"},
      {"/assets/", "/index.html"},
      {"/../../etc/passwd", "/index.html"},
      {"/assets/../index.html/../../etc/passwd", "/index.html"},
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
      {"/..%2f..%2fetc%2fpasswd", "/index.html"},
      {"//etc/passwd", "/index.html"},
      {"/etc/passwd", "/index.html"},
      {"/assets/index-4f1c.js%00.png", "/index.html"},
      {std::string("/assets/index-4f1c.js\0.png", 26), "/index.html"},
      {"/ASSETS/INDEX-4F1C.JS", "/index.html"},
      {"/assets/index-4f1c.js/", "/index.html"},
      {"/%", "/index.html"},
      {"/%zz", "/index.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.lookup(c.request).path, c.served) << c.request;
  }
}

TEST(AssetTable, DecompressesToTheOriginalBytes) {
  const AssetTable table(page().entries());
  EXPECT_EQ(AssetTable::decompress(table.lookup("/assets/mesher.wasm")), std::string("\0asm\1\0\0\0", 8));
  // An unknown path unpacks to the start page, not to an error.
  EXPECT_EQ(AssetTable::decompress(table.lookup("/nowhere")), "<!doctype html><title>Kelmarn</title>");
  // Empty content must survive the round trip too, as an empty string.
  EXPECT_EQ(AssetTable::decompress(table.lookup("/empty.txt")), "");
}

TEST(AssetTable, DamagedEntryIsAnErrorNotGarbage) {
  const std::uint8_t junk[] = {0x1b, 0xff, 0x00, 0x12};
  // The entry claims 100 unpacked bytes, which the four bytes of junk must not be taken to
  // deliver.
  const PackedAsset damaged{"/index.html", "text/html", junk, 100};
  EXPECT_THROW(AssetTable::decompress(damaged), std::runtime_error);
}

// The start page answers what the table lacks, so its absence has to show when the table is
// constructed, not at the first unknown request.
TEST(AssetTable, TableWithoutStartPageIsRefused) {
  const PackedAsset only{"/app.js", "text/javascript", {}, 0};
  EXPECT_THROW(AssetTable(std::span<const PackedAsset>(&only, 1)), std::runtime_error);
}

TEST(AssetTable, MimeTypesByExtension) {
  // Only the last extension counts, so ".tar.gz" is unknown, and a dot in a folder name, as in
  // "/dir.js/file", is none. Unlike in lookup, case is ignored: ".PNG" is an image.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index.js", "text/javascript; charset=utf-8"},
      {"/assets/worker.mjs", "text/javascript; charset=utf-8"},
      {"/assets/index.css", "text/css; charset=utf-8"},
      {"/assets/engine.wasm", "application/wasm"},
      {"/models/colonist.glb", "model/gltf-binary"},
      {"/audio/theme.wav", "audio/wav"},
      {"/fonts/PressStart2P.woff", "font/woff"},
      {"/flag-lion.PNG", "image/png"},
      {"/data.json", "application/json"},
      {"/README", "application/octet-stream"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mimeTypeFor(path), type) << path;
}

}  // namespace
}  // namespace kelmarn::shell
