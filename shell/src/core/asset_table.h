#pragma once
// The built client, packed into the program: each file of the page compressed with Brotli and looked up
// by its path from the web root. Requests never reach the file system; a path that is not in the table
// (including every attempt to climb out of it) is answered with "/index.html".

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelmarn::shell {

struct PackedAsset {
  std::string_view path;  // from the web root, e.g. "/assets/index-3f2a.js"
  std::string_view mimeType;
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;  // decompressed
};

// The table the build packed into this program (generated at build time).
std::span<const PackedAsset> packagedAssets();

// The MIME type served for a path, by its extension.
std::string_view mimeTypeFor(std::string_view path);

// The table key a request path stands for: query and fragment removed, percent escapes decoded,
// "/" meaning "/index.html". Nothing else is interpreted; the result is only ever compared with keys.
std::string assetKeyFor(std::string_view requestPath);

class AssetTable {
 public:
  // The table must hold "/index.html".
  explicit AssetTable(std::span<const PackedAsset> assets);

  // The asset for a request path, or "/index.html" when there is none.
  const PackedAsset& lookup(std::string_view requestPath) const;
  const PackedAsset* find(std::string_view key) const;

  // The decompressed bytes. Throws std::runtime_error on a damaged entry.
  static std::string decompress(const PackedAsset& asset);

  std::size_t size() const { return assets_.size(); }

 private:
  std::span<const PackedAsset> assets_;
  const PackedAsset* index_ = nullptr;
};

}  // namespace kelmarn::shell
