/*
 * Parses minisign public keys and signatures and checks package bytes against them. Both parsers
 * accept plain text or its Base64, split it into non-blank lines, decode the binary lines and copy
 * fixed-size fields out by offset. verifyMinisign then takes the two parsed structs and the data,
 * and returns normally only if the key id, the data signature and the comment signature all match.
 * Rejected input is reported by throwing SignatureError.
 */
#include "shell/src/core/minisign.h"

#include <cstring>
#include <vector>

#include <sodium.h>

namespace kelmarn::shell {

namespace {

// Repeated calls are fine: sodium_init returns 1 when the library is already set up, and only a
// negative result is a failure.
void ensureSodium() {
  if (sodium_init() < 0) throw SignatureError("the signature library could not start");
}

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// The views point into text, so the caller must keep that string alive while using them. Blank
// lines are dropped, but a kept line loses only its carriage return, because other spaces may
// belong to the signed trusted comment.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!trimmed(line).empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The configured key and manifest signatures are Base64 of the whole file; plain file text works too.
std::string fileText(std::string_view text) {
  const std::string_view line = trimmed(text);
  if (line.rfind("untrusted comment:", 0) == 0) return std::string(text);
  return decodeBase64(line);
}

constexpr std::string_view untrustedPrefix = "untrusted comment:";
constexpr std::string_view trustedPrefix = "trusted comment: ";

}  // namespace

std::string decodeBase64(std::string_view text) {
  ensureSodium();
  // Four characters carry at most three bytes, and three more are spare: a 56-character key line
  // reserves 14 * 3 + 3 = 45 bytes for its 42.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder reports where it stopped and does not fail on trailing
  // characters; comparing that position with the end of the input rejects them.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    throw SignatureError("not valid Base64");
  }
  bytes.resize(length);
  return bytes;
}

MinisignPublicKey parseMinisignPublicKey(std::string_view text) {
  const std::string file = fileText(text);
  const std::vector<std::string_view> lines = linesOf(file);
  if (lines.size() != 2 || trimmed(lines[0]).rfind(untrustedPrefix, 0) != 0) {
    throw SignatureError("the update public key is not a minisign public key");
  }
  const std::string bytes = decodeBase64(trimmed(lines[1]));
  // Two letters, 8 key id bytes and 32 key bytes make 42, so the copies below from offsets 2 and
  // 10 stay in bounds.
  if (bytes.size() != 42 || bytes.compare(0, 2, "Ed") != 0) {
    throw SignatureError("the update public key is not a minisign Ed25519 key");
  }
  MinisignPublicKey key;
  std::memcpy(key.keyId.data(), bytes.data() + 2, 8);
  std::memcpy(key.key.data(), bytes.data() + 10, 32);
  return key;
}

MinisignSignature parseMinisignSignature(std::string_view text) {
  const std::string file = fileText(text);
  const std::vector<std::string_view> lines = linesOf(file);
  if (lines.size() != 4 || lines[0].rfind(untrustedPrefix, 0) != 0 || lines[2].rfind(trustedPrefix, 0) != 0) {
    throw SignatureError("the signature is not a minisign signature");
  }
  const std::string bytes = decodeBase64(trimmed(lines[1]));
  if (bytes.size() != 74) throw SignatureError("the signature has the wrong length");
  MinisignSignature signature;
  // Case alone tells the two algorithms apart, and the flag decides whether verifyMinisign hashes
  // the data first.
  if (bytes.compare(0, 2, "ED") == 0) {
    signature.prehashed = true;
  } else if (bytes.compare(0, 2, "Ed") == 0) {
    signature.prehashed = false;
  } else {
    throw SignatureError("the signature uses an unknown algorithm");
  }
  std::memcpy(signature.keyId.data(), bytes.data() + 2, 8);
  std::memcpy(signature.signature.data(), bytes.data() + 10, 64);
  // The trusted comment is signed exactly as it stands on its line, without the prefix.
  signature.trustedComment = std::string(lines[2].substr(trustedPrefix.size()));
  const std::string global = decodeBase64(trimmed(lines[3]));
  if (global.size() != 64) throw SignatureError("the global signature has the wrong length");
  std::memcpy(signature.globalSignature.data(), global.data(), 64);
  return signature;
}

void verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                    std::span<const std::uint8_t> data) {
  ensureSodium();
  // Comparing ids only gives a clearer message for the wrong key; the proof comes from the
  // signature checks below.
  if (signature.keyId != key.keyId) throw SignatureError("the package was signed with another key");
  bool good = false;
  if (signature.prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    good = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data()) == 0;
  } else {
    good = crypto_sign_verify_detached(signature.signature.data(), data.data(), data.size(), key.key.data()) == 0;
  }
  if (!good) throw SignatureError("the package signature does not verify");
  // The global signature covers the 64 signature bytes followed by the comment, so a comment taken
  // from another signature fails here.
  std::vector<std::uint8_t> signedComment(signature.signature.begin(), signature.signature.end());
  signedComment.insert(signedComment.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  if (crypto_sign_verify_detached(signature.globalSignature.data(), signedComment.data(), signedComment.size(),
                                  key.key.data()) != 0) {
    throw SignatureError("the signature's trusted comment does not verify");
  }
}

}  // namespace kelmarn::shell
