#pragma once
// The files of the data folder, written so that a crash or a kill never leaves a half-written target:
// each write goes to "<name>.tmp" (so "save.json" -> "save.json.tmp"), is flushed to disk, and is then
// renamed over the target, after which the folder itself is flushed.
//
// Writers of one file are serialised in the order they were admitted, so two overlapping saves can never
// interleave in the shared temporary file and the later request always ends up as the file's content.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/src/core/data_folder.h"

namespace kelmarn::shell {

class FileStore;

// A place in the queue of every file an operation changes or copies from. Admission is cheap and
// happens where requests arrive, in arrival order; the operation itself then runs on any thread and
// waits for its turn on each of its files. Destroying a turn that never ran still gives the files on.
class FileTurn {
 public:
  FileTurn() = default;
  FileTurn(FileTurn&& other) noexcept;
  FileTurn& operator=(FileTurn&& other) noexcept;
  FileTurn(const FileTurn&) = delete;
  FileTurn& operator=(const FileTurn&) = delete;
  ~FileTurn();

  // Blocks until every earlier turn on these files has finished.
  void wait();
  // Gives the files on to the next turn; called once the operation is done (or by the destructor).
  void finish();

 private:
  friend class FileStore;
  FileStore* store_ = nullptr;
  std::vector<std::pair<std::string, std::uint64_t>> tickets_;
  bool waited_ = false;
};

class FileStore {
 public:
  // resolveFolder is asked on every operation, so a folder removed while the game runs is made again.
  explicit FileStore(std::function<std::filesystem::path()> resolveFolder);

  // Reserves a turn on the given files (in this order of arrival) and counts the operation as in flight.
  FileTurn admit(std::vector<std::string> names);

  // The text of the file, or nothing when it does not exist.
  std::optional<std::string> read(std::string_view name) const;
  // Replaces the file's content through its temporary file.
  void write(std::string_view name, std::string_view text) const;
  // Deletes the file; a missing file is success.
  void remove(std::string_view name) const;
  // Copies source over target through the target's temporary file. Returns false, leaving the target
  // alone, when the source does not exist.
  bool copy(std::string_view source, std::string_view target) const;

  // Waits until no admitted operation is in flight, or until the deadline. True when idle.
  bool waitIdle(std::chrono::steady_clock::time_point deadline);

  // The folder, created with any missing parents. Throws FileError.
  std::filesystem::path folder() const;

  static std::string temporaryNameOf(std::string_view name);

 private:
  friend class FileTurn;
  struct Queue {
    std::uint64_t nextTicket = 0;
    std::uint64_t serving = 0;
  };
  void waitFor(const std::string& name, std::uint64_t ticket);
  void release(const std::vector<std::pair<std::string, std::uint64_t>>& tickets);

  std::function<std::filesystem::path()> resolveFolder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Queue, std::less<>> queues_;
  int inFlight_ = 0;
};

}  // namespace kelmarn::shell
