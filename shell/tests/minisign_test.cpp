/*
 * Checks signature reading and verification against keys and signatures made by the real minisign
 * tool. Each test signs the same small package, then uses the signature text untouched or with one
 * part changed. editLine makes most of the changes on decoded bytes and encodes them again, so the
 * damage sits in the content and not in the Base64. A refusal, while reading or while verifying,
 * is a SignatureError.
 */
#include "shell/src/core/minisign.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <functional>

#include "shell/tests/test_support.h"

namespace kelmarn::shell {
namespace {

using testing::base64;
using testing::MinisignKeys;
using testing::TempFolder;
using testing::writeText;

// The span only points into text, so the string must outlive its use. A temporary such as
// package.substr(1) lasts until the end of the full expression, which covers the call.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Replaces the Base64 payload on one line of a signature file after changing its bytes.
std::string editLine(const std::string& file, int lineIndex, const std::function<void(std::string&)>& edit) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : file) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  std::string bytes = decodeBase64(lines[lineIndex]);
  edit(bytes);
  lines[lineIndex] = base64(bytes);
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The keys are held by pointer because they can only be made once SetUp has found the tool. On a
// skip they stay null and the test body does not run.
class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::haveMinisign()) GTEST_SKIP() << "Debian's minisign tool is needed to make the test keys";
    keys = std::make_unique<MinisignKeys>(scratch.path(), "release");
    otherKeys = std::make_unique<MinisignKeys>(scratch.path(), "other");
    writeText(scratch.path() / "kelmarn", package);
  }
  MinisignPublicKey key() const { return parseMinisignPublicKey(keys->publicKeyFile()); }

  TempFolder scratch;
  std::unique_ptr<MinisignKeys> keys;
  std::unique_ptr<MinisignKeys> otherKeys;
  // The literal is split after \x7f because E is a hex digit and would join the escape. The
  // explicit length carries bytes past the embedded NUL, where a plain C string would stop.
  const std::string package = std::string("\x7f" "ELF the next Kelmarn\0with a NUL", 31);
};

TEST_F(Minisign, GoodPackagesVerifyInBothAlgorithms) {
  for (const bool legacy : {false, true}) {
    const std::string signatureFile = keys->sign(scratch.path() / "kelmarn", legacy, "timestamp:1 file:kelmarn");
    const MinisignSignature signature = parseMinisignSignature(signatureFile);
    EXPECT_EQ(signature.prehashed, !legacy);
    EXPECT_EQ(signature.trustedComment, "timestamp:1 file:kelmarn");
    EXPECT_NO_THROW(verifyMinisign(key(), signature, bytesOf(package)));
    // The configured forms: Base64 of the whole key file and of the whole signature file.
    const std::string configuredKey = base64(keys->publicKeyFile());
    // 152 characters are 38 Base64 groups of four, which hold a key file of 112 to 114 bytes,
    // comment line included.
    EXPECT_EQ(configuredKey.size(), 152u);
    EXPECT_NO_THROW(verifyMinisign(parseMinisignPublicKey(configuredKey),
                                   parseMinisignSignature(base64(signatureFile)), bytesOf(package)));
  }
}

TEST_F(Minisign, AnythingTamperedIsRefused) {
  const std::string good = keys->sign(scratch.path() / "kelmarn");
  std::string flipped = package;
  flipped[7] ^= 0x01;
  std::string longer = package + "x";
  EXPECT_THROW(verifyMinisign(key(), parseMinisignSignature(good), bytesOf(flipped)), SignatureError);
  EXPECT_THROW(verifyMinisign(key(), parseMinisignSignature(good), bytesOf(longer)), SignatureError);
  EXPECT_THROW(verifyMinisign(key(), parseMinisignSignature(good), bytesOf(package.substr(1))), SignatureError);

  // The right key id on someone else's signature, and the right signature checked with another key.
  const std::string foreign = otherKeys->sign(scratch.path() / "kelmarn");
  EXPECT_THROW(verifyMinisign(key(), parseMinisignSignature(foreign), bytesOf(package)), SignatureError);
  const std::string foreignWithOurId = editLine(foreign, 1, [&](std::string& bytes) {
    std::memcpy(bytes.data() + 2, key().keyId.data(), 8);
  });
  EXPECT_THROW(verifyMinisign(key(), parseMinisignSignature(foreignWithOurId), bytesOf(package)), SignatureError);
  const std::string wrongId = editLine(good, 1, [](std::string& bytes) { bytes[5] ^= 0x40; });
  EXPECT_THROW(verifyMinisign(key(), parseMinisignSignature(wrongId), bytesOf(package)), SignatureError);
  const std::string flippedSignature = editLine(good, 1, [](std::string& bytes) { bytes[40] ^= 0x01; });
  EXPECT_THROW(verifyMinisign(key(), parseMinisignSignature(flippedSignature), bytesOf(package)), SignatureError);
  // A prehashed signature relabelled as legacy (and back) does not verify.
  const std::string relabelled = editLine(good, 1, [](std::string& bytes) { bytes[1] = 'd'; });
  EXPECT_THROW(verifyMinisign(key(), parseMinisignSignature(relabelled), bytesOf(package)), SignatureError);

  // The trusted comment is covered by the global signature.
  std::string tampered = good;
  // The search starts after the first line because "untrusted comment: " there contains the same
  // words.
  const std::size_t at = tampered.find("trusted comment: ", tampered.find('\n'));
  tampered.insert(at + std::strlen("trusted comment: "), "x");
  EXPECT_THROW(verifyMinisign(key(), parseMinisignSignature(tampered), bytesOf(package)), SignatureError);
  const std::string flippedGlobal = editLine(good, 3, [](std::string& bytes) { bytes[0] ^= 0x01; });
  EXPECT_THROW(verifyMinisign(key(), parseMinisignSignature(flippedGlobal), bytesOf(package)), SignatureError);
}

TEST_F(Minisign, MalformedFilesAreRefusedWhileReading) {
  const std::string good = keys->sign(scratch.path() / "kelmarn");
  // Each entry breaks the structure, so parsing alone must throw, before a key or package is
  // involved. The 63-byte global signature is one byte short of the 64 it needs.
  const std::vector<std::string> signatures{
      "",
      good.substr(0, good.size() / 2),
      good.substr(0, good.find("trusted comment: ", good.find('\n'))),
      editLine(good, 1, [](std::string& bytes) { bytes.pop_back(); }),
      editLine(good, 1, [](std::string& bytes) { bytes += "x"; }),
      editLine(good, 1, [](std::string& bytes) { bytes[0] = 'X'; }),
      editLine(good, 3, [](std::string& bytes) { bytes.resize(63); }),
      "untrusted comment: x\nnot base64!!\ntrusted comment: y\nAAAA\n",
      "bm90IGEgc2lnbmF0dXJl",
  };
  for (const std::string& signature : signatures) {
    EXPECT_THROW(parseMinisignSignature(signature), SignatureError) << signature;
  }
  const std::string publicKey = keys->publicKeyFile();
  // A public key's bytes start with "Ed"; "ED" marks a prehashed signature and must not pass as a
  // key's algorithm.
  const std::vector<std::string> keysText{
      "",
      publicKey.substr(0, publicKey.find('\n')),
      editLine(publicKey, 1, [](std::string& bytes) { bytes.pop_back(); }),
      editLine(publicKey, 1, [](std::string& bytes) { bytes[0] = 'E'; bytes[1] = 'D'; }),
      base64("untrusted comment: x\n"),
  };
  for (const std::string& text : keysText) EXPECT_THROW(parseMinisignPublicKey(text), SignatureError) << text;
}

}  // namespace
}  // namespace kelmarn::shell
