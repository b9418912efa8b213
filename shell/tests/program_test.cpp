/*
 * Drives the whole Program through the handlers it gives its window, with a fake window, a
 * temporary data folder and recorded exits in place of the desktop. Tests send messages as the
 * page would and then look at the reply, the emitted events, the files and the exit codes. The
 * updater and its HTTP client are real and talk to a local server in the update test. A Fixture
 * ties these parts together, and program.start() must come first, since it hands over the handlers
 * that call() uses.
 */
#include "shell/src/app/program.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <thread>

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

// The window as the program sees it, without a screen: records what the program asks of it and runs
// posted tasks at once.
class FakeWindow final : public WebWindow {
 public:
  void open(const WindowState& opened, Handlers handlers) override {
    openedWith = opened;
    this->handlers = std::move(handlers);
  }
  WindowState state() const override { return current; }
  std::vector<ScreenArea> screens() const override { return {{0, 0, 1920, 1080}}; }
  // The lock lets events arrive from a thread other than the test's.
  void emit(std::string_view event, const nlohmann::json& detail) override {
    const std::lock_guard lock(mutex);
    events.emplace_back(event, detail);
  }
  // The task runs on the calling thread before post() returns, so its effects are visible as soon
  // as the poster goes on.
  void post(std::function<void()> task) override { task(); }
  void writeClipboardImage(const std::vector<std::uint8_t>& rgba, int width, int height) override {
    clipboard = rgba;
    clipboardSize = {width, height};
  }
  int run() override { return 0; }
  void end(int) override {}

  // Sends a message as the page would and waits for the reply.
  CommandOutcome call(const std::string& name, nlohmann::json arguments = nlohmann::json::object()) {
    // The reply may come later or from another thread, since get() blocks until it arrives. That
    // wait also keeps the promise, captured by reference, alive for the callback. A command that
    // never replies would hang the test here.
    std::promise<CommandOutcome> answered;
    handlers.onMessage(PageMessage{name, std::move(arguments)},
                       [&](CommandOutcome outcome) { answered.set_value(std::move(outcome)); });
    return answered.get_future().get();
  }

  Handlers handlers;
  std::optional<WindowState> openedWith;
  WindowState current;
  std::mutex mutex;
  std::vector<std::pair<std::string, nlohmann::json>> events;
  std::vector<std::uint8_t> clipboard;
  std::pair<int, int> clipboardSize{};
};

// Members are built in the order of their declaration, not of the initialiser list: folder needs
// scratch, updater needs http, and program takes window, files and updater. The exit function only
// records its code, so a test can go on after the program has asked to end, and the restart
// function only returns a text.
struct Fixture {
  explicit Fixture(UpdateSettings settings = {})
      : updater(std::move(settings), http),
        program(window, files, updater, scratch.path() / "bin" / "kelmarn",
                ProcessControl{[this](int code) {
                                 const std::lock_guard lock(exitsMutex);
                                 exits.push_back(code);
                               },
                               [] { return std::string("no restart here"); },
                               [this](std::chrono::milliseconds limit) { timeoutWait.waitFor(limit); }}) {}

  // The close timeout waits on this instead of the clock; the test ends it early.
  struct TimeoutWait {
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
    void waitFor(std::chrono::milliseconds limit) {
      std::unique_lock lock(mutex);
      // The predicate makes an early end() count: if over is already true when the timeout gets
      // here, the wait returns at once. Without end() it lasts the full limit.
      ended.wait_for(lock, limit, [&] { return over; });
    }
    void end() {
      const std::lock_guard lock(mutex);
      over = true;
      ended.notify_all();
    }
  };
  // Ends the timeout's wait before the program (and its timeout thread) goes away.
  struct EndWaitFirst {
    TimeoutWait& wait;
    ~EndWaitFirst() { wait.end(); }
  };

  TempFolder scratch;
  std::filesystem::path folder = scratch.path() / "com.quillmarsh.kelmarn";
  FileStore files{[this] { return folder; }};
  CurlHttpClient http{true};
  Updater updater;
  FakeWindow window;
  std::mutex exitsMutex;
  std::vector<int> exits;
  TimeoutWait timeoutWait;
  Program program;
  // Must stay the last member. Members are destroyed in reverse order, so its destructor ends the
  // wait while program and timeoutWait still exist.
  EndWaitFirst endWaitFirst{timeoutWait};
};

TEST(Program, OpensWhereTheWindowWasLastClosed) {
  Fixture f;
  std::filesystem::create_directories(f.folder);
  // The file has to be in place before start(), which opens the window with the state it reads.
  writeText(f.folder / ".window-state.json", R"({"width":1100,"height":700,"x":30,"y":40,"maximized":true})");
  f.program.start();
  ASSERT_TRUE(f.window.openedWith);
  EXPECT_EQ(f.window.openedWith->width, 1100);
  EXPECT_EQ(f.window.openedWith->x, 30);
  EXPECT_TRUE(f.window.openedWith->maximized);

  // With no saved file the window gets the default size, and x stays unset rather than 0.
  Fixture fresh;
  fresh.program.start();
  EXPECT_EQ(fresh.window.openedWith->width, 1280);
  EXPECT_EQ(fresh.window.openedWith->height, 800);
  EXPECT_FALSE(fresh.window.openedWith->x);
}

TEST(Program, CloseSavesTheWindowStateAndTellsThePageOnce) {
  Fixture f;
  f.program.start();
  f.window.current = WindowState{1000, 650, 12, 34, false, false, true, true};
  f.window.handlers.onCloseRequest();
  // The size changes between the two close requests so that a second save would show up as 1500 in
  // the file.
  f.window.current.width = 1500;
  f.window.handlers.onCloseRequest();
  ASSERT_EQ(f.window.events.size(), 1u);
  EXPECT_EQ(f.window.events[0].first, "kelmarn:save-and-quit");
  const auto saved = windowStateFromJson(readText(f.folder / ".window-state.json"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 1000) << "only the first close saves";
  EXPECT_EQ(saved->y, 34);
  EXPECT_TRUE(f.exits.empty()) << "the close itself ends nothing";
  // The test has not ended the timeout's wait at this point, so the single 0 is expected from the
  // quit command.
  f.window.call("quit");
  EXPECT_EQ(f.exits, std::vector<int>{0});
}

TEST(Program, TimeoutEndsTheProgramWhenThePageNeverQuits) {
  Fixture f;
  f.program.start();
  f.window.handlers.onCloseRequest();
  f.timeoutWait.end();
  // The exit is expected from another thread, so the test polls for up to about 2 seconds (200
  // times 10 ms). The lock is released before each sleep; holding it would keep the exit function
  // from recording its code.
  for (int tries = 0; tries < 200; ++tries) {
    {
      const std::lock_guard lock(f.exitsMutex);
      if (!f.exits.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::lock_guard lock(f.exitsMutex);
  EXPECT_EQ(f.exits, std::vector<int>{0});
}

TEST(Program, OnlyTheKnownNamesAreAnswered) {
  Fixture f;
  f.program.start();
  // Names must match exactly: a trailing space or upper case makes "save_read" unknown.
  for (const std::string name : {"eval", "save_read ", "SAVE_READ", "", "open_file", "shell_execute"}) {
    const CommandOutcome outcome = f.window.call(name);
    EXPECT_FALSE(outcome.ok) << name;
    EXPECT_NE(outcome.error.find("unknown command"), std::string::npos) << name;
  }
  // Nothing has been saved in this fresh folder, so a missing save is a successful answer and not
  // an error.
  EXPECT_TRUE(f.window.call("save_read").ok);
}

TEST(Program, ClipboardImagesMustMatchTheirSize) {
  Fixture f;
  f.program.start();
  // A 2 by 3 image with 4 bytes for each pixel takes 24 bytes.
  const std::string pixels(2 * 3 * 4, '\x7f');
  EXPECT_TRUE(f.window.call("clipboard_write_image", {{"width", 2}, {"height", 3}, {"rgba", base64(pixels)}}).ok);
  EXPECT_EQ(f.window.clipboard.size(), pixels.size());
  EXPECT_EQ(f.window.clipboardSize, (std::pair<int, int>{2, 3}));

  // Against the 24 bytes, 3 by 3 would need 36 and 2 by 2 only 16. -2 times -3 times 4 is 24
  // again, so the signs need a check of their own, and 2.5 cut down to 2 would fit as well. 100000
  // by 100000 needs 40,000,000,000 bytes, more than 32 bits can count.
  const std::vector<nlohmann::json> refused{
      {{"width", 3}, {"height", 3}, {"rgba", base64(pixels)}},
      {{"width", 2}, {"height", 2}, {"rgba", base64(pixels)}},
      {{"width", 0}, {"height", 0}, {"rgba", ""}},
      {{"width", -2}, {"height", -3}, {"rgba", base64(pixels)}},
      {{"width", 2.5}, {"height", 3}, {"rgba", base64(pixels)}},
      {{"width", 100000}, {"height", 100000}, {"rgba", base64(pixels)}},
      {{"width", 2}, {"height", 3}, {"rgba", "not base64!"}},
      {{"width", 2}, {"height", 3}},
      {{"width", 2}, {"height", 3}, {"rgba", 7}},
  };
  for (const auto& arguments : refused) {
    // Clears what the accepted image, or an earlier round, left behind, so that an empty clipboard
    // proves this call wrote nothing.
    f.window.clipboard.clear();
    EXPECT_FALSE(f.window.call("clipboard_write_image", arguments).ok) << arguments.dump();
    EXPECT_TRUE(f.window.clipboard.empty());
  }
}

TEST(Program, UpdateCheckWithoutAHostFailsCleanly) {
  Fixture f;
  f.program.start();
  const CommandOutcome check = f.window.call("update_check");
  EXPECT_FALSE(check.ok);
  EXPECT_NE(check.error.find("no update host"), std::string::npos);
  EXPECT_FALSE(f.window.call("update_download").ok);
  EXPECT_FALSE(f.window.call("update_install").ok);
}

TEST(Program, UpdateIsInstalledOnlyAfterItVerified) {
  if (!testing::haveMinisign()) GTEST_SKIP() << "Debian's minisign tool is needed to make the test keys";
  // The keys get their own folder because the public key goes into the settings, which must exist
  // before the Fixture and its scratch folder do.
  TempFolder keysFolder;
  const MinisignKeys keys(keysFolder.path());
  const std::string package = "#!/bin/sh\necho the next Kelmarn\n";
  writeText(keysFolder.path() / "kelmarn", package);
  const std::string signature = keys.sign(keysFolder.path() / "kelmarn");
  LocalHttpServer server;
  server.answer("/downloads/latest.json",
                {200,
                 nlohmann::json{{"version", "0.4.0"},
                                {"notes", "Longer winters."},
                                {"platforms",
                                 {{"linux-x86_64",
                                   {{"url", server.origin() + "/kelmarn"}, {"signature", base64(signature)}}}}}}
                     .dump(),
                 true});
  // The manifest carries the signature of the untouched package, so only the downloaded bytes are
  // wrong and the refusal has to come from verifying them.
  server.answer("/kelmarn", {200, package + "tampered", true});

  // The platform name must equal the manifest's key, "linux-x86_64", for its entry to be found.
  // The offered 0.4.0 is newer than the running 0.3.7.
  Fixture f(UpdateSettings{server.origin(), base64(keys.publicKeyFile()), "0.3.7", "linux-x86_64"});
  std::filesystem::create_directories(f.scratch.path() / "bin");
  writeText(f.scratch.path() / "bin" / "kelmarn", "the running program");
  f.program.start();

  EXPECT_FALSE(f.window.call("update_install").ok) << "nothing to install before a download";
  const CommandOutcome check = f.window.call("update_check");
  ASSERT_TRUE(check.ok) << check.error;
  EXPECT_EQ(check.value, (nlohmann::json{{"version", "0.4.0"}, {"currentVersion", "0.3.7"}, {"body", "Longer winters."}}));

  EXPECT_FALSE(f.window.call("update_download").ok) << "a tampered package is refused";
  EXPECT_FALSE(f.window.call("update_install").ok) << "and cannot be installed";
  EXPECT_EQ(readText(f.scratch.path() / "bin" / "kelmarn"), "the running program");

  // Only the served file changes. There is no second update_check, so the refused download must
  // leave the earlier check's result usable.
  server.answer("/kelmarn", {200, package, true});
  ASSERT_TRUE(f.window.call("update_download").ok);
  std::vector<std::string> progress;
  // The events are not cleared between the downloads, so this list can hold progress from the
  // refused one too; the last entry belongs to the good one.
  for (const auto& [event, detail] : f.window.events) {
    if (event == "kelmarn:update-progress") progress.push_back(detail["event"].get<std::string>());
  }
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), "Started");
  EXPECT_EQ(progress.back(), "Finished");
  ASSERT_TRUE(f.window.call("update_install").ok);
  EXPECT_EQ(readText(f.scratch.path() / "bin" / "kelmarn"), package);
}

}  // namespace
}  // namespace kelmarn::shell
