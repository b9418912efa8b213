/*
 * Finds, fetches and installs a newer version of the program. check downloads a JSON manifest,
 * compares its version with the current one and returns an offer; download fetches the package the
 * offer names and returns its bytes only after the signature verifies; install writes the bytes
 * beside the program and renames them over it. The steps belong in that order, because install
 * does no signature check of its own. The libcurl client gathers each response in memory, up to
 * the limit its caller gives.
 */
#include "shell/src/core/updater.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "shell/src/core/minisign.h"

namespace kelmarn::shell {

namespace {

struct Transfer {
  std::string body;
  std::size_t limit = 0;
  CURL* handle = nullptr;
  const DownloadEvents* events = nullptr;
  bool started = false;
  bool tooLarge = false;

  void start() {
    // receive calls this for every chunk, and the flag lets only the first call report the length.
    if (started) return;
    started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (events->started) {
      events->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
    }
  }
};

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  transfer.start();
  // The limit itself is allowed: with a limit of 100 and 90 bytes held, 10 more are accepted and
  // 11 abort. Checking each chunk also covers responses that announce no length.
  if (transfer.body.size() + length > transfer.limit) {
    transfer.tooLarge = true;
    return 0;  // aborts the transfer
  }
  transfer.body.append(data, length);
  if (transfer.events->progress) transfer.events->progress(length);
  return length;
}

std::vector<unsigned> versionParts(std::string_view version) {
  std::vector<unsigned> parts;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = i;
    unsigned value = 0;
    // Stopping at nine digits keeps the value at 999999999 or less, which fits a 32-bit unsigned.
    // A tenth digit is left unread and, not being a dot, is refused below.
    while (i < version.size() && version[i] >= '0' && version[i] <= '9' && i - start < 9) {
      value = value * 10 + static_cast<unsigned>(version[i] - '0');
      ++i;
    }
    // Catches an empty part, as in an empty string, "1..2" or "1.".
    if (i == start) throw UpdateError("not a version number: " + std::string(version));
    parts.push_back(value);
    if (i == version.size()) break;
    if (version[i] != '.') throw UpdateError("not a version number: " + std::string(version));
    ++i;
  }
  return parts;
}

std::string stringField(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    throw UpdateError(std::string("the update manifest has no text `") + key + "`");
  }
  return found->get<std::string>();
}

std::string describe(std::string_view what, const std::filesystem::path& path, int error) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

}  // namespace

CurlHttpClient::CurlHttpClient(bool allowPlainHttp) : allowPlainHttp_(allowPlainHttp) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

CurlHttpClient::~CurlHttpClient() { curl_global_cleanup(); }

std::string CurlHttpClient::fetch(const std::string& url, std::size_t limit, const DownloadEvents& events) {
  CURL* handle = curl_easy_init();
  if (handle == nullptr) throw UpdateError("the download library could not start");
  Transfer transfer;
  transfer.limit = limit;
  transfer.handle = handle;
  transfer.events = &events;
  // The same list applies to redirects, so an https address cannot lead to a plain http one unless
  // plain http is allowed.
  const char* protocols = allowPlainHttp_ ? "http,https" : "https";
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  // Turns HTTP statuses of 400 and above into a failed transfer, so an error page is not taken for
  // a manifest or a package.
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its timeouts, which can disrupt a program with several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 15L);
  // A stalled transfer (under one byte a second for a minute) is given up.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Kelmarn updater");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  const CURLcode result = curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  // Tested before the result code, because the abort also makes the transfer fail and its general
  // message would hide the cause.
  if (transfer.tooLarge) throw UpdateError("the download from " + url + " is larger than allowed");
  if (result != CURLE_OK) throw UpdateError("cannot fetch " + url + ": " + curl_easy_strerror(result));
  transfer.start();
  if (events.finished) events.finished();
  return std::move(transfer.body);
}

int compareVersions(std::string_view a, std::string_view b) {
  std::vector<unsigned> left = versionParts(a);
  std::vector<unsigned> right = versionParts(b);
  const std::size_t size = std::max(left.size(), right.size());
  // Missing parts count as zero, so "0.3" equals "0.3.0". Parts compare as numbers, so "0.3.10" is
  // newer than "0.3.7".
  left.resize(size, 0);
  right.resize(size, 0);
  for (std::size_t i = 0; i < size; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

Updater::Updater(UpdateSettings settings, HttpClient& http) : settings_(std::move(settings)), http_(http) {}

std::string Updater::manifestUrl() const {
  std::string host = settings_.host;
  while (!host.empty() && host.back() == '/') host.pop_back();
  if (host.find("://") == std::string::npos) host = "https://" + host;
  return host + std::string(manifestPath);
}

std::optional<UpdateOffer> Updater::check() const {
  if (settings_.host.empty()) throw UpdateError("no update host is configured in this build");
  if (settings_.publicKey.empty()) throw UpdateError("no update key is configured in this build");
  // A key that cannot be read makes every update unverifiable: say so before fetching anything.
  parseMinisignPublicKey(settings_.publicKey);
  const std::string text = http_.fetch(manifestUrl(), manifestLimit, DownloadEvents{});
  const nlohmann::json manifest = nlohmann::json::parse(text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) throw UpdateError("the update manifest is not a JSON object");
  const std::string version = stringField(manifest, "version");
  // An equal or older version ends here, before the platform lookup, so a manifest without this
  // platform is an error only when it announces something newer.
  if (compareVersions(version, settings_.currentVersion) <= 0) return std::nullopt;
  const auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object() || !platforms->contains(settings_.platform) ||
      !platforms->at(settings_.platform).is_object()) {
    throw UpdateError("the update manifest has no package for " + settings_.platform);
  }
  const nlohmann::json& package = platforms->at(settings_.platform);
  UpdateOffer offer;
  offer.version = version;
  offer.currentVersion = settings_.currentVersion;
  const auto notes = manifest.find("notes");
  offer.body = notes != manifest.end() && notes->is_string() ? notes->get<std::string>() : std::string();
  offer.url = stringField(package, "url");
  offer.signature = stringField(package, "signature");
  return offer;
}

std::vector<std::uint8_t> Updater::download(const UpdateOffer& offer, const DownloadEvents& events) const {
  const MinisignPublicKey key = parseMinisignPublicKey(settings_.publicKey);
  const MinisignSignature signature = parseMinisignSignature(offer.signature);
  // The signature names its key: a package for another key is refused before it is fetched.
  if (signature.keyId != key.keyId) throw SignatureError("the package was signed with another key");
  const std::string body = http_.fetch(offer.url, packageLimit, events);
  std::vector<std::uint8_t> package(body.begin(), body.end());
  // Runs over the complete body and throws on a mismatch, so unverified bytes are not returned to
  // the caller.
  verifyMinisign(key, signature, package);
  return package;
}

void Updater::install(const std::vector<std::uint8_t>& package, const std::filesystem::path& program) {
  if (package.empty()) throw UpdateError("the update package is empty");
  const std::filesystem::path folder = program.parent_path();
  // Staying in the program's folder keeps both names on one file system, so the rename can replace
  // the program in one step. A program named game uses ".game.update.tmp".
  const std::filesystem::path temporary = folder / ("." + program.filename().string() + ".update.tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) throw UpdateError(describe("cannot create", temporary, errno));
  std::size_t done = 0;
  int error = 0;
  // The first real error is kept in a variable and not thrown at once, so that the descriptor is
  // closed and the temporary file deleted first.
  while (done < package.size() && error == 0) {
    const ssize_t written = ::write(fd, package.data() + done, package.size() - done);
    if (written < 0) {
      if (errno != EINTR) error = errno;
    } else {
      done += static_cast<std::size_t>(written);
    }
  }
  // The mode given to open is reduced by the umask and ignored when a leftover file exists, so the
  // execute permission is set explicitly.
  if (error == 0 && ::fchmod(fd, 0755) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    throw UpdateError(describe("cannot write", temporary, error));
  }
  // The rename swaps the directory entry and leaves the old file's contents alone, so a running
  // copy of the program can continue on them.
  if (::rename(temporary.c_str(), program.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    throw UpdateError(describe("cannot replace", program, error));
  }
  // Flushing the folder makes the rename durable. Failing to open it is not an error, since the
  // program is already replaced.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

}  // namespace kelmarn::shell
