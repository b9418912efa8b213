#pragma once
// Signed updates. The manifest lives at "/downloads/latest.json" on the configured update host:
//
//   {"version": "0.3.8", "notes": "release notes",
//    "platforms": {"linux-x86_64": {"url": "https://…/kelmarn", "signature": "<Base64 of the .minisig file>"}}}
//
// An update is offered when the manifest's version is newer than this program's. Its package (the new
// program) is downloaded, checked against the configured minisign public key, and only then installed by
// atomically replacing the program file. Nothing that fails to verify is ever written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarn::shell {

class UpdateError : public std::runtime_error {
 public:
  explicit UpdateError(const std::string& text) : std::runtime_error(text) {}
};

struct UpdateSettings {
  std::string host;       // the update host's origin, e.g. "https://updates.example.org"; empty: none
  std::string publicKey;  // Base64 of the minisign public-key file; empty: none
  std::string currentVersion;
  std::string platform;   // the manifest's platform key, e.g. "linux-x86_64"
};

struct UpdateOffer {
  std::string version;
  std::string currentVersion;
  std::string body;  // release notes
  std::string url;
  std::string signature;
};

struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> contentLength)> started;
  std::function<void(std::size_t chunkLength)> progress;
  std::function<void()> finished;
};

// Fetches a URL's body. The events may be left empty.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual std::string fetch(const std::string& url, std::size_t limit, const DownloadEvents& events) = 0;
};

// Fetching over HTTPS with libcurl. Plain HTTP is refused unless allowed (only the tests allow it, to
// talk to their own server on 127.0.0.1).
class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(bool allowPlainHttp = false);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;
  std::string fetch(const std::string& url, std::size_t limit, const DownloadEvents& events) override;

 private:
  bool allowPlainHttp_;
};

// Compares dotted version numbers ("0.3.10" > "0.3.9"). Throws UpdateError on anything else.
int compareVersions(std::string_view a, std::string_view b);

class Updater {
 public:
  static constexpr std::string_view manifestPath = "/downloads/latest.json";
  static constexpr std::size_t manifestLimit = 1 << 20;
  static constexpr std::size_t packageLimit = std::size_t{1} << 30;

  Updater(UpdateSettings settings, HttpClient& http);

  // Nothing when the program is up to date. Throws UpdateError (no host or key configured, network,
  // malformed manifest).
  std::optional<UpdateOffer> check() const;

  // The package's bytes, verified against the public key. Throws UpdateError or SignatureError.
  std::vector<std::uint8_t> download(const UpdateOffer& offer, const DownloadEvents& events) const;

  // Replaces the program file with the verified package, atomically. Throws UpdateError.
  static void install(const std::vector<std::uint8_t>& package, const std::filesystem::path& program);

 private:
  std::string manifestUrl() const;

  UpdateSettings settings_;
  HttpClient& http_;
};

}  // namespace kelmarn::shell
