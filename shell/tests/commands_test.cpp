/*
 * Checks the commands the page can call to read, write, clear and back up its files and to quit,
 * together with the choice of the data folder. A call has two steps: admit fixes its place in the
 * order, and run does the work, possibly on another thread. Fixture::call does both at once for
 * the plain tests, while the ordering tests admit first and then run late or in reverse. Files are
 * real ones in a scratch folder, and quitting only records its exit code.
 */
#include "shell/src/core/commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shell/src/core/data_folder.h"
#include "shell/tests/test_support.h"

namespace kelmarn::shell {
namespace {

using testing::readText;
using testing::TempFolder;
using testing::writeText;

// The order of the members matters: each is built from those above it, the folder from scratch and
// the commands from files, and they are destroyed in reverse.
struct Fixture {
  TempFolder scratch;
  // A data folder two levels below the scratch folder, so every command has to create its parents.
  std::filesystem::path folder = scratch.path() / "share" / "com.quillmarsh.kelmarn";
  FileStore files{[this] { return folder; }};
  // -1 means that quit has not ended the program, since 0 is a real exit code.
  std::atomic<int> endedWith{-1};
  // The last argument bounds how long quit waits for earlier writes. Two seconds is well above the
  // 100 ms for which a test below holds a write back.
  CommandSet commands{files, [this](int code) { endedWith = code; }, std::chrono::milliseconds(2000)};

  CommandOutcome call(const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    return commands.run(commands.admit(name, std::move(arguments)));
  }
};

TEST(DataFolder, FollowsXdgDataHomeThenHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;  // empty: fails
  };
  // An empty or relative XDG_DATA_HOME counts as unset and HOME takes over. With no absolute path
  // in either, resolving fails.
  const std::vector<Case> cases{
      {"/data", "/home/a", "/data/com.quillmarsh.kelmarn"},
      {std::nullopt, "/home/a", "/home/a/.local/share/com.quillmarsh.kelmarn"},
      {"", "/home/a", "/home/a/.local/share/com.quillmarsh.kelmarn"},
      {"relative/dir", "/home/a", "/home/a/.local/share/com.quillmarsh.kelmarn"},
      {std::nullopt, std::nullopt, ""},
      {"relative", "also-relative", ""},
  };
  for (const Case& c : cases) {
    const FolderEnvironment environment{c.xdg, c.home};
    if (c.expected.empty()) {
      EXPECT_THROW(resolveDataFolder(environment), FileError);
    } else {
      EXPECT_EQ(resolveDataFolder(environment), std::filesystem::path(c.expected));
    }
  }
}

TEST(Commands, SaveRoundTripKeepsEveryByte) {
  Fixture f;
  // Null stands for "no file", which differs from the empty string that an empty save gives below.
  EXPECT_EQ(f.call("save_read").value, nullptr) << "no save yet reads as null";
  EXPECT_FALSE(std::filesystem::exists(f.folder / "save.json"));
  EXPECT_TRUE(std::filesystem::is_directory(f.folder)) << "the read created the data folder";

  // Line ends, trailing spaces and non-ASCII text must come back unchanged, so nothing may be
  // parsed, trimmed or translated on the way. The empty text checks that an empty file is still a
  // save.
  const std::vector<std::string> texts{
      R"({"version":46,"name":"Æsa Þórr","note":"狼が来る 🐺","tab":"a\tb"})",
      std::string("line one\r\nline two\n\xE2\x80\xA8 trailing spaces   "),
      "",
  };
  for (const std::string& text : texts) {
    ASSERT_TRUE(f.call("save_write", {{"snapshot", text}}).ok);
    EXPECT_EQ(readText(f.folder / "save.json"), text);
    EXPECT_EQ(f.call("save_read").value, text);
    EXPECT_FALSE(std::filesystem::exists(f.folder / "save.json.tmp")) << "the temporary file was renamed away";
  }
}

TEST(Commands, TutorialIsItsOwnFile) {
  Fixture f;
  EXPECT_EQ(f.call("tutorial_read").value, nullptr);
  ASSERT_TRUE(f.call("tutorial_write", {{"data", R"({"step":3,"seen":["é"]})"}}).ok);
  EXPECT_EQ(f.call("tutorial_read").value, R"({"step":3,"seen":["é"]})");
  // Writing the tutorial must not bring a save into being.
  EXPECT_EQ(f.call("save_read").value, nullptr);
  EXPECT_FALSE(std::filesystem::exists(f.folder / "tutorial.json.tmp"));
}

TEST(Commands, ClearAndBackup) {
  Fixture f;
  // Clearing with no save succeeds, twice.
  EXPECT_TRUE(f.call("save_clear").ok);
  // The first call may have created the folder, so the second covers clearing in a folder that
  // exists but holds no save.
  EXPECT_TRUE(f.call("save_clear").ok);

  // A backup with no save succeeds and leaves an earlier backup alone.
  std::filesystem::create_directories(f.folder);
  writeText(f.folder / "save-backup.json", "older backup");
  EXPECT_TRUE(f.call("save_backup").ok);
  EXPECT_EQ(readText(f.folder / "save-backup.json"), "older backup");

  // With a save, the backup is a byte copy and the save stays.
  ASSERT_TRUE(f.call("save_write", {{"snapshot", "snapshot ✓"}}).ok);
  EXPECT_TRUE(f.call("save_backup").ok);
  EXPECT_EQ(readText(f.folder / "save-backup.json"), "snapshot ✓");
  EXPECT_EQ(f.call("save_read").value, "snapshot ✓");

  // Clearing removes the save but not the backup.
  EXPECT_TRUE(f.call("save_clear").ok);
  EXPECT_EQ(f.call("save_read").value, nullptr);
  EXPECT_TRUE(f.call("save_clear").ok);
  EXPECT_EQ(readText(f.folder / "save-backup.json"), "snapshot ✓");
}

TEST(Commands, BadCallsFailWithATextAndChangeNothing) {
  Fixture f;
  ASSERT_TRUE(f.call("save_write", {{"snapshot", "kept"}}).ok);
  // A missing argument, a wrong type, a wrong name, null instead of an object and an unknown
  // command. Each must be refused before any file is touched, as the checks after the loop
  // confirm.
  const std::vector<std::pair<std::string, nlohmann::json>> calls{
      {"save_write", nlohmann::json::object()},
      {"save_write", {{"snapshot", 42}}},
      {"save_write", {{"data", "wrong name"}}},
      {"save_write", nullptr},
      {"tutorial_write", {{"snapshot", "wrong name"}}},
      {"save_delete_everything", nlohmann::json::object()},
  };
  for (const auto& [name, arguments] : calls) {
    const CommandOutcome outcome = f.call(name, arguments);
    EXPECT_FALSE(outcome.ok) << name << " " << arguments.dump();
    EXPECT_FALSE(outcome.error.empty());
  }
  EXPECT_EQ(f.call("save_read").value, "kept");
  EXPECT_FALSE(std::filesystem::exists(f.folder / "tutorial.json"));
}

TEST(Commands, FileErrorsBecomeErrorTexts) {
  Fixture f;
  ASSERT_TRUE(f.call("save_write", {{"snapshot", "before"}}).ok);
  ASSERT_TRUE(f.call("tutorial_write", {{"data", "progress"}}).ok);
  // A folder in the way of the temporary file makes the write fail whoever runs the test.
  std::filesystem::create_directory(f.folder / "save.json.tmp");
  const CommandOutcome write = f.call("save_write", {{"snapshot", "after"}});
  EXPECT_FALSE(write.ok);
  // The error text names the file that failed, here the temporary one, because the write goes
  // there before the rename.
  EXPECT_NE(write.error.find("save.json.tmp"), std::string::npos) << write.error;
  EXPECT_EQ(f.call("save_read").value, "before") << "a failed write leaves the old file";
  // A folder where a file should be is a read error, not a missing file.
  std::filesystem::remove(f.folder / "tutorial.json");
  std::filesystem::create_directory(f.folder / "tutorial.json");
  EXPECT_FALSE(f.call("tutorial_read").ok);
  // The write fails as well, since a file cannot be put in place of a folder.
  EXPECT_FALSE(f.call("tutorial_write", {{"data", "x"}}).ok);
}

TEST(Commands, UnresolvableOrUncreatableFolderFailsEveryFileCommand) {
  TempFolder scratch;
  writeText(scratch.path() / "not-a-folder", "x");
  // The first function throws while resolving, as neither variable is set. The second returns a
  // path whose parent is a plain file, so creating the folder fails.
  const std::vector<std::function<std::filesystem::path()>> folders{
      [] () -> std::filesystem::path { return resolveDataFolder(FolderEnvironment{}); },
      [&] { return scratch.path() / "not-a-folder" / "com.quillmarsh.kelmarn"; },
  };
  for (const auto& folder : folders) {
    FileStore files(folder);
    CommandSet commands(files, [](int) {});
    // Clearing and backing up succeed when merely the save is missing, but not when the folder
    // itself cannot be had.
    for (const std::string name : {"save_read", "save_write", "save_clear", "save_backup", "tutorial_read"}) {
      // The snapshot is passed to every command so that save_write fails because of the folder and
      // not for want of its argument.
      const CommandOutcome outcome =
          commands.run(commands.admit(name, {{"snapshot", "x"}}));
      EXPECT_FALSE(outcome.ok) << name;
      EXPECT_FALSE(outcome.error.empty()) << name;
    }
  }
}

TEST(Commands, ReadOfAFileThatIsNotTextFails) {
  Fixture f;
  std::filesystem::create_directories(f.folder);
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte (those run from 0x80 to
  // 0xBF), so the text is invalid.
  writeText(f.folder / "save.json", std::string("{\"a\":\"\xC3\x28\"}"));
  const CommandOutcome outcome = f.call("save_read");
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find("UTF-8"), std::string::npos);
  EXPECT_EQ(readText(f.folder / "save.json"), std::string("{\"a\":\"\xC3\x28\"}")) << "the file is left alone";
}

TEST(Commands, OverlappingWritesLandInArrivalOrder) {
  Fixture f;
  // Admitted in order on one thread, run on many threads in reverse: the last admitted write wins and
  // every intermediate file is one complete snapshot.
  constexpr int writes = 24;
  std::vector<AdmittedCommand> admitted;
  for (int i = 0; i < writes; ++i) {
    // Each snapshot has its own letter and length, so a mixture of two would show. The last, for i
    // = 23, is 20023 times "x".
    admitted.push_back(f.commands.admit("save_write", {{"snapshot", std::string(20000 + i, char('a' + i))}}));
  }
  std::vector<std::thread> threads;
  for (int i = writes - 1; i >= 0; --i) {
    // The index is captured by value because the loop changes it. Each thread moves from its own
    // element, and the vector no longer grows, so the threads do not collide.
    threads.emplace_back([&, i] { EXPECT_TRUE(f.commands.run(std::move(admitted[i])).ok); });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(readText(f.folder / "save.json"), std::string(20000 + writes - 1, char('a' + writes - 1)));
}

TEST(Commands, BackupSeesTheSaveAskedForBeforeIt) {
  Fixture f;
  AdmittedCommand write = f.commands.admit("save_write", {{"snapshot", "new"}});
  // Admitted second but started first. If run did not respect the order of admission, the backup
  // would find no save, succeed without copying anything, and leave no file to read.
  AdmittedCommand backup = f.commands.admit("save_backup", nlohmann::json::object());
  std::thread late([&] { EXPECT_TRUE(f.commands.run(std::move(backup)).ok); });
  // Gives the backup time to get going before the write it depends on is run.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(f.commands.run(std::move(write)).ok);
  late.join();
  EXPECT_EQ(readText(f.folder / "save-backup.json"), "new");
}

TEST(Commands, QuitLetsWritesInFlightFinish) {
  Fixture f;
  AdmittedCommand write = f.commands.admit("save_write", {{"snapshot", "flushed on quit"}});
  AdmittedCommand quit = f.commands.admit("quit", nlohmann::json::object());
  std::atomic<bool> quitReturned{false};
  // Quit needs a thread of its own: it blocks until the write is done, and this thread is the one
  // that runs the write.
  std::thread quitting([&] {
    f.commands.run(std::move(quit));
    quitReturned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(quitReturned) << "quit waits for the write admitted before it";
  // The exit code is still unset, so the end function has not been called ahead of the write.
  EXPECT_EQ(f.endedWith, -1);
  EXPECT_TRUE(f.commands.run(std::move(write)).ok);
  quitting.join();
  EXPECT_EQ(f.endedWith, 0);
  EXPECT_EQ(readText(f.folder / "save.json"), "flushed on quit");
}

TEST(Commands, QuitWaitIsBounded) {
  TempFolder scratch;
  FileStore files([&] { return scratch.path(); });
  std::atomic<int> endedWith{-1};
  // A short limit of 200 ms, as this test sits through the whole wait.
  CommandSet commands(files, [&](int code) { endedWith = code; }, std::chrono::milliseconds(200));
  // Admitted but not run until quit has given up, which is how a hanging write looks to quit.
  AdmittedCommand stuck = commands.admit("save_write", {{"snapshot", "never run"}});
  // Run on this thread, so a wait without a limit would hang the test here. It returns because the
  // end function only records the code.
  commands.run(commands.admit("quit", nlohmann::json::object()));
  EXPECT_EQ(endedWith, 0) << "a write that never finishes does not keep the program alive";
  // The held-back write is run after all and joined at once, so it is over before the command set
  // and the file store it uses are destroyed. Its outcome is not checked.
  std::thread([&] { commands.run(std::move(stuck)); }).join();
}

}  // namespace
}  // namespace kelmarn::shell
