/*
 * Runs the updater end to end against a local HTTP server, with a package signed by freshly made
 * minisign keys. A test publishes a manifest, check() turns it into an offer, download() fetches
 * and verifies the package while reporting progress, and install() puts the bytes in place of a
 * program. The fixture owns the server, keys and package, and a manifest has to be published
 * before the check that reads it. The last test compares version numbers on their own.
 */
#include "shell/src/core/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "shell/src/core/minisign.h"
#include "shell/tests/local_http_server.h"
#include "shell/tests/test_support.h"

namespace kelmarn::shell {
namespace {

using testing::base64;
using testing::LocalHttpServer;
using testing::MinisignKeys;
using testing::readText;
using testing::TempFolder;
using testing::writeText;

// The callbacks capture this object by address, so it has to stay in place until the download
// ends. Finishing is counted rather than flagged, so a second call would show.
struct Recorded {
  std::optional<std::uint64_t> contentLength;
  bool started = false;
  std::size_t received = 0;
  int finished = 0;
  DownloadEvents events() {
    return DownloadEvents{
        [this](std::optional<std::uint64_t> length) {
          started = true;
          contentLength = length;
        },
        [this](std::size_t chunk) { received += chunk; },
        [this] { ++finished; },
    };
  }
};

class Updates : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here returns from SetUp and keeps the test body from running, so no test meets the
    // null key pointers.
    if (!testing::haveMinisign()) GTEST_SKIP() << "Debian's minisign tool is needed to make the test keys";
    keys = std::make_unique<MinisignKeys>(scratch.path(), "release");
    strangerKeys = std::make_unique<MinisignKeys>(scratch.path(), "stranger");
    // The next program: large enough to arrive in several pieces.
    for (int i = 0; i < 300000; ++i) package.push_back(static_cast<char>((i * 31) ^ (i >> 7)));
    // minisign signs a file on disk, so the package is written out before it is signed.
    writeText(scratch.path() / "kelmarn-0.3.8", package);
    signature = keys->sign(scratch.path() / "kelmarn-0.3.8", false, "timestamp:1765843200 file:kelmarn");
    server.answer("/files/kelmarn-0.3.8", {200, package, true});
  }

  UpdateSettings settings() const {
    return UpdateSettings{server.origin(), base64(keys->publicKeyFile()), "0.3.7", "linux-x86_64"};
  }

  // The whole signature file goes into the manifest as base64. The Windows entry names a host that
  // cannot resolve, so choosing the wrong platform would make the download fail.
  void publish(const std::string& version, const std::string& packageSignature, const std::string& path) {
    const nlohmann::json manifest{
        {"version", version},
        {"notes", "Wolves howl louder.\nBeds are warmer."},
        {"platforms",
         {{"linux-x86_64", {{"url", server.origin() + path}, {"signature", base64(packageSignature)}}},
          {"windows-x86_64", {{"url", "https://elsewhere.invalid/k.exe"}, {"signature", "x"}}}}},
    };
    server.answer("/downloads/latest.json", {200, manifest.dump(), true});
  }

  TempFolder scratch;
  LocalHttpServer server;
  // True admits plain HTTP, which the local server needs; a default-built client refuses it, as a
  // later test shows.
  CurlHttpClient http{true};
  std::unique_ptr<MinisignKeys> keys;
  std::unique_ptr<MinisignKeys> strangerKeys;
  std::string package;
  std::string signature;
};

TEST_F(Updates, SignedPackageIsOfferedDownloadedVerifiedAndInstalled) {
  publish("0.3.8", signature, "/files/kelmarn-0.3.8");
  const Updater updater(settings(), http);
  const auto offer = updater.check();
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, "0.3.8");
  EXPECT_EQ(offer->currentVersion, "0.3.7");
  EXPECT_EQ(offer->body, "Wolves howl louder.\nBeds are warmer.");
  EXPECT_EQ(server.requests().front(), "/downloads/latest.json");

  Recorded progress;
  const std::vector<std::uint8_t> downloaded = updater.download(*offer, progress.events());
  EXPECT_EQ(std::string(downloaded.begin(), downloaded.end()), package);
  EXPECT_TRUE(progress.started);
  EXPECT_EQ(progress.contentLength, package.size());
  EXPECT_EQ(progress.received, package.size());
  EXPECT_EQ(progress.finished, 1);

  const std::filesystem::path program = scratch.path() / "bin" / "kelmarn";
  std::filesystem::create_directories(program.parent_path());
  writeText(program, "the old program");
  Updater::install(downloaded, program);
  EXPECT_EQ(readText(program), package);
  struct stat info{};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  // The mask drops the file type bits. The old program was written without execute permission, so
  // 0755 has to come from install().
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.parent_path()), {}), 1)
      << "no temporary file is left beside the program";
}

TEST_F(Updates, UnknownLengthStillReportsProgress) {
  server.answer("/files/streamed", {200, package, false});
  // The signature covers the package's bytes, so it stays valid under another path and version
  // number.
  publish("0.4.0", signature, "/files/streamed");
  const Updater updater(settings(), http);
  Recorded progress;
  const auto downloaded = updater.download(*updater.check(), progress.events());
  EXPECT_EQ(downloaded.size(), package.size());
  EXPECT_TRUE(progress.started);
  EXPECT_FALSE(progress.contentLength);
  EXPECT_EQ(progress.received, package.size());
  EXPECT_EQ(progress.finished, 1);
}

TEST_F(Updates, NothingThatFailsToVerifyIsAccepted) {
  std::string tampered = package;
  // One flipped bit keeps the length unchanged, so the size cannot give this package away.
  tampered[123456] ^= 0x20;
  server.answer("/files/tampered", {200, tampered, true});
  server.answer("/files/truncated", {200, package.substr(0, package.size() - 1), true});
  writeText(scratch.path() / "other", "another file");
  const std::string otherFileSignature = keys->sign(scratch.path() / "other");
  // This overwrites the release signature file beside the package; the release signature survives
  // in the member string read during set-up.
  const std::string strangerSignature = strangerKeys->sign(scratch.path() / "kelmarn-0.3.8");

  struct Case {
    const char* what;
    std::string signature;
    std::string path;
  };
  const std::vector<Case> cases{
      {"tampered package", signature, "/files/tampered"},
      {"truncated package", signature, "/files/truncated"},
      {"signature of another file", otherFileSignature, "/files/kelmarn-0.3.8"},
      {"signed by a stranger", strangerSignature, "/files/kelmarn-0.3.8"},
  };
  for (const Case& c : cases) {
    publish("0.3.8", c.signature, c.path);
    const Updater updater(settings(), http);
    const auto offer = updater.check();
    ASSERT_TRUE(offer) << c.what;
    Recorded progress;
    // check() still makes an offer in each case; the refusal comes from download().
    EXPECT_THROW(updater.download(*offer, progress.events()), SignatureError) << c.what;
  }
  // The stranger's package was refused by its key id before anything was downloaded.
  int packageFetches = 0;
  for (const auto& path : server.requests()) packageFetches += path == "/files/kelmarn-0.3.8";
  // Two cases point at this path. The other file's signature has the right key id, so the package
  // must be fetched to find the mismatch; the stranger's key id ends the download beforehand,
  // which leaves 1.
  EXPECT_EQ(packageFetches, 1) << "only the other file's signature fetched the package";
}

TEST_F(Updates, UpToDateOrBrokenManifests) {
  // One updater serves the whole test because each check() reads the manifest published last.
  const Updater updater(settings(), http);
  for (const std::string version : {"0.3.7", "0.3.6", "0.2.99", "0.3.7.0"}) {
    publish(version, signature, "/files/kelmarn-0.3.8");
    EXPECT_FALSE(updater.check()) << version;
  }
  // As text, 0.3.10 would sort before 0.3.7, since 1 precedes 7.
  publish("0.3.10", signature, "/files/kelmarn-0.3.8");
  EXPECT_TRUE(updater.check()) << "versions compare by number, not as text";

  const std::vector<std::string> broken{
      "not json",
      "[]",
      R"({"notes":"no version"})",
      R"({"version":"latest","platforms":{}})",
      R"({"version":"0.4.0"})",
      R"({"version":"0.4.0","platforms":{"windows-x86_64":{"url":"x","signature":"y"}}})",
      R"({"version":"0.4.0","platforms":{"linux-x86_64":{"signature":"y"}}})",
      R"({"version":0.4,"platforms":{}})",
  };
  for (const std::string& manifest : broken) {
    server.answer("/downloads/latest.json", {200, manifest, true});
    EXPECT_THROW(updater.check(), UpdateError) << manifest;
  }
  server.answer("/downloads/latest.json", {404, "gone", true});
  EXPECT_THROW(updater.check(), UpdateError);
}

TEST_F(Updates, UnconfiguredOrPlainHttpChecksFailCleanly) {
  publish("0.3.8", signature, "/files/kelmarn-0.3.8");
  UpdateSettings noHost = settings();
  noHost.host.clear();
  UpdateSettings noKey = settings();
  noKey.publicKey.clear();
  UpdateSettings badKey = settings();
  // A missing key gives UpdateError, while a key that is present but unusable gives
  // SignatureError.
  badKey.publicKey = "dGhpcyBpcyBub3QgYSBrZXk=";
  EXPECT_THROW(Updater(noHost, http).check(), UpdateError);
  EXPECT_THROW(Updater(noKey, http).check(), UpdateError);
  EXPECT_THROW(Updater(badKey, http).check(), SignatureError);

  // The program's own client speaks HTTPS only.
  CurlHttpClient httpsOnly;
  EXPECT_THROW(Updater(settings(), httpsOnly).check(), UpdateError);
  // This also covers the bad key: it was rejected before the manifest was requested.
  EXPECT_TRUE(server.requests().empty()) << "nothing was fetched over plain HTTP";
}

TEST(VersionNumbers, CompareByNumber) {
  EXPECT_LT(compareVersions("0.3.7", "0.3.8"), 0);
  EXPECT_GT(compareVersions("0.3.10", "0.3.9"), 0);
  // Absent parts count as zero.
  EXPECT_EQ(compareVersions("1.0", "1.0.0"), 0);
  EXPECT_GT(compareVersions("1", "0.99.99"), 0);
  // In 1.2-beta the leading 1 already beats the 0 of 0.1, so the exception shows that the later
  // parts are validated too.
  for (const char* bad : {"", "v1.0", "1..2", "1.2.", "1.2-beta", "1.2.3 "}) {
    EXPECT_THROW(compareVersions(bad, "0.1"), UpdateError) << bad;
  }
}

}  // namespace
}  // namespace kelmarn::shell
