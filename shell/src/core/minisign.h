#pragma once
// Checking minisign signatures of update packages with libsodium.
//
// Public key file: "untrusted comment: ..." then Base64 of 42 bytes: "Ed", key id (8 bytes), Ed25519 key.
// Signature file: "untrusted comment: ...", Base64 of 74 bytes: algorithm ("ED": the file's BLAKE2b-512
// hash is signed; "Ed": the raw file, legacy), key id, Ed25519 signature; "trusted comment: <text>";
// Base64 of the 64-byte global signature over the signature followed by the trusted comment text.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelmarn::shell {

class SignatureError : public std::runtime_error {
 public:
  explicit SignatureError(const std::string& text) : std::runtime_error(text) {}
};

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = true;  // "ED"
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;
  std::array<std::uint8_t, 64> globalSignature{};
};

// Accepts the public-key file's text, or the Base64 of that text (the form the program is configured with).
MinisignPublicKey parseMinisignPublicKey(std::string_view text);
// Accepts the signature file's text, or the Base64 of that text. Throws SignatureError.
MinisignSignature parseMinisignSignature(std::string_view text);

// Throws SignatureError unless the signature was made by the key over exactly these bytes.
void verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                    std::span<const std::uint8_t> data);

// Decodes standard Base64 (padding required, no line breaks). Throws SignatureError.
std::string decodeBase64(std::string_view text);

}  // namespace kelmarn::shell
