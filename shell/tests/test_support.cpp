/*
 * Encodes bytes as standard padded base64 text through libsodium.
 */
#include "shell/tests/test_support.h"

#include <sodium.h>

namespace kelmarn::shell::testing {

std::string base64(const std::string& bytes) {
  if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts a terminating NUL, so three bytes need a five-byte buffer and leave
  // four characters after this cut.
  text.resize(text.size() - 1);
  return text;
}

}  // namespace kelmarn::shell::testing
