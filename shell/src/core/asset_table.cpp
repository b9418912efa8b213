/*
 * Finds the packed asset for a request path and unpacks its bytes. A lookup first turns the path
 * into a key, then compares it with the table's entries, and falls back to the index page that the
 * constructor found once. Decompressing is a separate step on the asset found, and its result is
 * not kept, so each call unpacks again.
 */
#include "shell/src/core/asset_table.h"

#include <array>
#include <stdexcept>
#include <utility>

#include <brotli/decode.h>

namespace kelmarn::shell {

namespace {

constexpr std::string_view indexKey = "/index.html";

// Extensions are written in lower case with their dot, because mimeTypeFor lowers the extension
// before comparing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> mimeTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".wasm", "application/wasm"},
    {".glb", "model/gltf-binary"},
    {".gltf", "model/gltf+json"},
    {".wav", "audio/wav"},
    {".mp3", "audio/mpeg"},
    {".ogg", "audio/ogg"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".txt", "text/plain; charset=utf-8"},
    {".webmanifest", "application/manifest+json"},
}};

// Returns -1 for anything but a hex digit, which lets assetKeyFor leave a malformed escape as it
// is.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view mimeTypeFor(std::string_view path) {
  // Only the last segment counts, so the dot in "/v1.2/readme" is not taken for an extension;
  // "app.js.map" yields ".map".
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string extension(name.substr(dot));
    for (char& c : extension) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const auto& [known, type] : mimeTypes) {
      if (known == extension) return type;
    }
  }
  return "application/octet-stream";
}

std::string assetKeyFor(std::string_view requestPath) {
  // Cut before decoding, so an escaped "%3F" becomes a question mark within the key rather than
  // the start of a query.
  const std::size_t end = requestPath.find_first_of("?#");
  const std::string_view path = requestPath.substr(0, end);
  std::string key;
  key.reserve(path.size() + 1);
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Decodes once only: "/a%20b" gives "/a b" and "%2541" gives "%41". A percent sign without two
    // hex digits after it is kept literally.
    if (path[i] == '%' && i + 2 < path.size() && hexValue(path[i + 1]) >= 0 && hexValue(path[i + 2]) >= 0) {
      key.push_back(static_cast<char>(hexValue(path[i + 1]) * 16 + hexValue(path[i + 2])));
      i += 2;
    } else {
      key.push_back(path[i]);
    }
  }
  // An empty path becomes "/" here and then the index key on the next line.
  if (key.empty() || key[0] != '/') key.insert(key.begin(), '/');
  if (key == "/") key = indexKey;
  return key;
}

AssetTable::AssetTable(std::span<const PackedAsset> assets) : assets_(assets) {
  // The pointer leads into the caller's table, so that memory must outlive this object.
  index_ = find(indexKey);
  if (index_ == nullptr) throw std::runtime_error("the packed client has no /index.html");
}

const PackedAsset* AssetTable::find(std::string_view key) const {
  for (const PackedAsset& asset : assets_) {
    if (asset.path == key) return &asset;
  }
  return nullptr;
}

const PackedAsset& AssetTable::lookup(std::string_view requestPath) const {
  const PackedAsset* found = find(assetKeyFor(requestPath));
  return found != nullptr ? *found : *index_;
}

std::string AssetTable::decompress(const PackedAsset& asset) {
  std::string bytes(asset.size, '\0');
  // Goes in as the room available and comes back as the bytes written; a result shorter than the
  // recorded size also counts as damaged.
  std::size_t decodedSize = bytes.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      asset.compressed.size(), asset.compressed.data(), &decodedSize, reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != asset.size) {
    throw std::runtime_error("packed asset " + std::string(asset.path) + " is damaged");
  }
  return bytes;
}

}  // namespace kelmarn::shell
