/*
 * Keeps whole files in one folder and hands out numbered turns so that operations on the same file
 * can run one after another. A caller gets a turn from admit, waits on it, does its reads and
 * writes, then finishes it, which lets the next holder go. The file operations take no turn
 * themselves, so the order holds only for callers that follow this sequence. The mutex guards the
 * queues and the in-flight count and is not held during file access.
 */
#include "shell/src/core/file_store.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace kelmarn::shell {

namespace {

std::string describe(std::string_view what, const std::filesystem::path& path, int error) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Closes the descriptor when it leaves scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the error, because a failed close can be a failed write.
  int closeNow() {
    const int result = ::close(fd_);
    // Marks the descriptor as gone even after a failed close, so the destructor cannot close a
    // number that may by then belong to another file.
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  std::size_t done = 0;
  // One write may take only part of the bytes: if 4 of 10 go out, the next call sends 6 from
  // offset 4. An interrupted call is repeated from the same offset.
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FileError(describe("cannot write", path, errno));
    }
    done += static_cast<std::size_t>(written);
  }
}

void syncFolder(const std::filesystem::path& folder) {
  // Makes the rename itself durable; a folder that cannot be opened for this is not an error of the
  // write, which has already replaced the file.
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// Writes bytes to the temporary file beside target, flushes it and renames it over target.
void replaceAtomically(const std::filesystem::path& folder, std::string_view name, std::string_view bytes) {
  const std::filesystem::path target = folder / std::string(name);
  // The temporary file sits in the same folder because a rename is atomic only within one file
  // system. A failure before the rename leaves the target as it was, and O_TRUNC clears any
  // leftover at the next write.
  const std::filesystem::path temporary = folder / FileStore::temporaryNameOf(name);
  {
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) throw FileError(describe("cannot create", temporary, errno));
    writeAll(fd.get(), bytes, temporary);
    // The flush must come before the rename, or a crash could leave the target's name on contents
    // that never reached the disk.
    if (::fsync(fd.get()) != 0) throw FileError(describe("cannot flush", temporary, errno));
    if (const int error = fd.closeNow(); error != 0) throw FileError(describe("cannot close", temporary, error));
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    throw FileError(describe("cannot replace", target, errno));
  }
  syncFolder(folder);
}

// A missing file gives nullopt, while an existing empty file gives an empty string; other failures
// throw.
std::optional<std::string> readWhole(const std::filesystem::path& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw FileError(describe("cannot open", path, errno));
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(describe("cannot read", path, errno));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace

// Clearing the other turn's store pointer leaves it empty, so its destructor does not give the
// same tickets on a second time.
FileTurn::FileTurn(FileTurn&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)),
      tickets_(std::move(other.tickets_)),
      waited_(other.waited_) {}

FileTurn& FileTurn::operator=(FileTurn&& other) noexcept {
  if (this != &other) {
    finish();
    store_ = std::exchange(other.store_, nullptr);
    tickets_ = std::move(other.tickets_);
    waited_ = other.waited_;
  }
  return *this;
}

FileTurn::~FileTurn() { finish(); }

void FileTurn::wait() {
  if (store_ == nullptr || waited_) return;
  for (const auto& [name, ticket] : tickets_) store_->waitFor(name, ticket);
  waited_ = true;
}

void FileTurn::finish() {
  if (store_ == nullptr) return;
  // A turn must be served before it is given on, or the queue behind it would skip ahead.
  wait();
  store_->release(tickets_);
  store_ = nullptr;
}

FileStore::FileStore(std::function<std::filesystem::path()> resolveFolder)
    : resolveFolder_(std::move(resolveFolder)) {}

FileTurn FileStore::admit(std::vector<std::string> names) {
  FileTurn turn;
  turn.store_ = this;
  // All tickets of a turn are drawn under one lock, so two turns that share several files stand in
  // the same order in each queue and cannot wait for each other in a circle. The names must be
  // distinct, since a repeated one would make the turn wait behind its own earlier ticket.
  const std::lock_guard lock(mutex_);
  for (auto& name : names) {
    Queue& queue = queues_[name];
    turn.tickets_.emplace_back(std::move(name), queue.nextTicket++);
  }
  ++inFlight_;
  return turn;
}

void FileStore::waitFor(const std::string& name, std::uint64_t ticket) {
  std::unique_lock lock(mutex_);
  // Three saves of one file get tickets 0, 1 and 2. Serving starts at 0, so the first passes at
  // once, and the second passes when release sets serving to 1.
  changed_.wait(lock, [&] { return queues_[name].serving == ticket; });
}

void FileStore::release(const std::vector<std::pair<std::string, std::uint64_t>>& tickets) {
  {
    const std::lock_guard lock(mutex_);
    for (const auto& [name, ticket] : tickets) queues_[name].serving = ticket + 1;
    --inFlight_;
  }
  // Wakes all waiters, since those for other files, later tickets and waitIdle share this
  // condition variable.
  changed_.notify_all();
}

bool FileStore::waitIdle(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // The count includes a turn the caller itself still holds, so that one must be finished first or
  // this waits until the deadline.
  return changed_.wait_until(lock, deadline, [&] { return inFlight_ == 0; });
}

std::filesystem::path FileStore::folder() const {
  const std::filesystem::path folder = resolveFolder_();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw FileError("cannot create the data folder " + folder.string() + ": " + error.message());
  }
  return folder;
}

std::string FileStore::temporaryNameOf(std::string_view name) { return std::string(name) + ".tmp"; }

std::optional<std::string> FileStore::read(std::string_view name) const {
  return readWhole(folder() / std::string(name));
}

void FileStore::write(std::string_view name, std::string_view text) const {
  replaceAtomically(folder(), name, text);
}

void FileStore::remove(std::string_view name) const {
  const std::filesystem::path folderPath = folder();
  const std::filesystem::path path = folderPath / std::string(name);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw FileError(describe("cannot delete", path, errno));
  }
  syncFolder(folderPath);
}

bool FileStore::copy(std::string_view source, std::string_view target) const {
  const std::filesystem::path folderPath = folder();
  const std::optional<std::string> bytes = readWhole(folderPath / std::string(source));
  if (!bytes) return false;
  replaceAtomically(folderPath, target, *bytes);
  return true;
}

}  // namespace kelmarn::shell
