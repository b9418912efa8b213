// A save being written when the program is killed: a child writes "save.json" in a loop through the
// program's file store and is killed with SIGKILL at random moments, many times. The file must always be
// one complete snapshot, old or new.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "shell/tests/save_snapshot.h"
#include "shell/tests/test_support.h"

namespace kelmarn::shell {
namespace {

using testing::completeSnapshotSerial;
using testing::readText;
using testing::TempFolder;

TEST(SaveUnderKill, FileIsAlwaysACompleteSnapshot) {
  TempFolder scratch;
  const std::filesystem::path save = scratch.path() / "save.json";
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> moment(0, 150000);  // microseconds after the first save
  std::set<unsigned> seen;
  int killedMidWrite = 0;
  constexpr int kills = 60;
  for (int round = 0; round < kills; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(ready[1], 1);
      ::execl(KELMARN_SAVE_WRITER, KELMARN_SAVE_WRITER, scratch.path().c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    char line[32];
    const ssize_t got = ::read(ready[0], line, sizeof line);  // "first save written"
    ::close(ready[0]);
    ASSERT_GT(got, 0) << "the writer did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string text = readText(save);
    const auto serial = completeSnapshotSerial(text);
    ASSERT_TRUE(serial) << "round " << round << ": save.json is torn (" << text.size() << " bytes)";
    seen.insert(*serial);
    // A temporary file left behind shows the kill came between starting a write and its rename.
    const std::filesystem::path temporary = scratch.path() / "save.json.tmp";
    if (std::filesystem::exists(temporary)) ++killedMidWrite;
    std::filesystem::remove(temporary);
  }
  // The kills landed at different moments, and some in the middle of a write.
  EXPECT_GT(seen.size(), 1u);
  EXPECT_GT(killedMidWrite, 0);
  std::printf("%zu different snapshots survived, %d kills came in the middle of a write\n", seen.size(), killedMidWrite);
}

}  // namespace
}  // namespace kelmarn::shell
