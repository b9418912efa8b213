/*
 * Connects the page's calls to the files, the updater, the clipboard and the process. The window
 * is opened with two handlers: messages pass an allow list and are then dispatched, while close
 * requests go to the close flow. File commands and update work run on threads of their own;
 * clipboard and restart calls are answered on the window's thread. The update calls build on each
 * other: a check stores the offer, a download needs that offer and stores the package, and an
 * install needs that package. Offer and package are shared between those threads and are touched
 * only under updateMutex_.
 */
#include "shell/src/app/program.h"

#include <array>
#include <iostream>
#include <thread>
#include <utility>

#include "shell/src/core/identity.h"
#include "shell/src/core/minisign.h"

namespace kelmarn::shell {

namespace {

// A name listed here also needs its branch in handle; without one the call would pass the check
// and get no reply.
constexpr std::array<std::string_view, 5> platformFunctions{
    "update_check", "update_download", "update_install", "process_restart", "clipboard_write_image"};

// Screenshots are at most a few screens large; anything bigger is a mistake, not an image.
constexpr long long largestImageSide = 16384;

}  // namespace

// The order of the members in the header matters: process_ is filled before timeout_ reads
// process_.wait, and by then the parameter has been moved from. The callbacks capture this, so a
// Program must stay at one address for as long as they can be called.
Program::Program(WebWindow& window, FileStore& files, Updater& updater, std::filesystem::path programFile,
                 ProcessControl process)
    : window_(window),
      files_(files),
      updater_(updater),
      programFile_(std::move(programFile)),
      process_(std::move(process)),
      commands_(files_, [this](int code) { process_.exitNow(code); }),
      timeout_(process_.wait ? process_.wait
                             : [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); },
               [this](int code) { process_.exitNow(code); }),
      closeFlow_(CloseFlow::Actions{
          [this] { saveWindowState(); },
          [this] { window_.emit(saveAndQuitEvent, nullptr); },
          [this] { timeout_.start(); },
      }) {}

bool Program::isAllowed(std::string_view name) {
  if (CommandSet::isCommand(name)) return true;
  for (const std::string_view function : platformFunctions) {
    if (function == name) return true;
  }
  return false;
}

// A state that is absent or cannot be read leaves `remembered` empty, and the window still opens.
void Program::start() {
  std::optional<WindowState> remembered;
  try {
    if (const auto text = files_.read(windowStateFile)) remembered = windowStateFromJson(*text);
  } catch (const FileError& error) {
    std::cerr << "kelmarn: window state not restored: " << error.what() << "\n";
  }
  window_.open(windowStateToOpen(remembered, window_.screens()),
               WebWindow::Handlers{
                   [this](PageMessage message, Reply reply) { handle(std::move(message), std::move(reply)); },
                   [this] { requestClose(); },
               });
}

void Program::requestClose() { closeFlow_.requestClose(); }

// A failed write is only logged, so it can stop neither the close flow nor a restart, the two
// callers.
void Program::saveWindowState() {
  try {
    files_.write(windowStateFile, windowStateToJson(window_.state()));
  } catch (const FileError& error) {
    std::cerr << "kelmarn: window state not saved: " << error.what() << "\n";
  }
}

// Nothing joins the detached thread, so this object must live as long as the work does; main ends
// the process without destructors for that reason. The work must turn its failures into an
// outcome, because an exception leaving the thread would end the whole program.
void Program::runOffThread(std::function<CommandOutcome()> work, Reply reply) {
  // One short-lived thread per call: calls are few (saves, reads, an update), and a thread of its own
  // means a call waiting for its turn on a file can never hold up the one it waits for.
  std::thread([work = std::move(work), reply = std::move(reply)] { reply(work()); }).detach();
}

void Program::handle(PageMessage message, Reply reply) {
  if (!isAllowed(message.name)) {
    reply(CommandOutcome::failure("unknown command `" + message.name + "`"));
    return;
  }
  if (CommandSet::isCommand(message.name)) {
    // Admitted here, in arrival order, so that writes of one file land in the order the page asked.
    auto admitted = std::make_shared<AdmittedCommand>(commands_.admit(message.name, std::move(message.arguments)));
    // std::function needs a copyable lambda, so the command is held through a shared_ptr and moved
    // out on its single run.
    runOffThread([this, admitted] { return commands_.run(std::move(*admitted)); }, std::move(reply));
    return;
  }
  if (message.name == "clipboard_write_image") {
    reply(writeClipboardImage(message));
  } else if (message.name == "process_restart") {
    // This has to come before the restart, since a successful one never returns here.
    saveWindowState();
    // As with quit, saves already on their way finish before the program is replaced.
    files_.waitIdle(std::chrono::steady_clock::now() + QuitTimeout::limit);
    // The reply is always a failure: restart only comes back when the process was not replaced.
    reply(CommandOutcome::failure(process_.restart()));
  } else if (message.name == "update_check") {
    runOffThread([this] { return checkForUpdate(); }, std::move(reply));
  } else if (message.name == "update_download") {
    runOffThread([this] { return downloadUpdate(); }, std::move(reply));
  } else if (message.name == "update_install") {
    runOffThread([this] { return installUpdate(); }, std::move(reply));
  }
}

CommandOutcome Program::writeClipboardImage(const PageMessage& message) {
  const nlohmann::json& arguments = message.arguments;
  if (!arguments.is_object() || !arguments.contains("width") || !arguments.contains("height") ||
      !arguments["width"].is_number_integer() || !arguments["height"].is_number_integer()) {
    return CommandOutcome::failure("the image needs a whole-number `width` and `height`");
  }
  const long long width = arguments["width"].get<long long>();
  const long long height = arguments["height"].get<long long>();
  // Checked before anything is multiplied: the largest image, 16384 x 16384 x 4, is 1,073,741,824
  // bytes, which fits long long, and each side fits the int the window takes. An unsigned number
  // too large for long long has turned negative above and is refused here.
  if (width <= 0 || height <= 0 || width > largestImageSide || height > largestImageSide) {
    return CommandOutcome::failure("the image size is out of range");
  }
  if (!arguments.contains("rgba") || !arguments["rgba"].is_string()) {
    return CommandOutcome::failure("the image needs its `rgba` pixels as Base64 text");
  }
  const std::string& text = arguments["rgba"].get_ref<const std::string&>();
  // A cheap bound before decoding, with 3 bytes to spare for padding. A 1 x 1 image has 4 bytes,
  // sent as 8 characters: 8 / 4 * 3 = 6 is within 4 + 3 = 7, while 12 characters give 9 and are
  // refused.
  if (text.size() / 4 * 3 > static_cast<std::size_t>(width * height * 4) + 3) {
    return CommandOutcome::failure("the image's pixels do not match its size");
  }
  std::string pixels;
  try {
    pixels = decodeBase64(text);
  } catch (const SignatureError&) {
    return CommandOutcome::failure("the image's pixels are not Base64 text");
  }
  // The bound above is loose, so the exact size is checked here: 8 characters without padding pass
  // it for a 1 x 1 image but decode to 6 bytes, not 4.
  if (pixels.size() != static_cast<std::size_t>(width * height * 4)) {
    return CommandOutcome::failure("the image's pixels do not match its size");
  }
  window_.writeClipboardImage(std::vector<std::uint8_t>(pixels.begin(), pixels.end()), static_cast<int>(width),
                              static_cast<int>(height));
  return CommandOutcome::success(nullptr);
}

CommandOutcome Program::checkForUpdate() {
  try {
    std::optional<UpdateOffer> offer = updater_.check();
    // Locked only after the check has returned, so a slow answer does not hold up the other update
    // calls.
    const std::lock_guard lock(updateMutex_);
    offer_ = offer;
    // A package from an earlier offer must not be installed under the new one. If the check
    // throws, both the old offer and its package stay.
    verifiedPackage_.reset();
    if (!offer) return CommandOutcome::success(nullptr);
    return CommandOutcome::success(
        {{"version", offer->version}, {"currentVersion", offer->currentVersion}, {"body", offer->body}});
  } catch (const std::exception& error) {
    return CommandOutcome::failure(error.what());
  }
}

CommandOutcome Program::downloadUpdate() {
  std::optional<UpdateOffer> offer;
  {
    const std::lock_guard lock(updateMutex_);
    // Works on a copy, so the lock is not held for the length of the download.
    offer = offer_;
  }
  if (!offer) return CommandOutcome::failure("no update has been offered");
  const auto progress = [this](const char* event, nlohmann::json data) {
    // Downloading runs off the window's thread, where emit is not allowed, so each event is
    // posted. Only the pointer `event` is captured, so callers must pass string literals.
    window_.post([this, event, data = std::move(data)] {
      window_.emit("kelmarn:update-progress", {{"event", event}, {"data", data}});
    });
  };
  const DownloadEvents events{
      [&](std::optional<std::uint64_t> length) {
        progress("Started", {{"contentLength", length ? nlohmann::json(*length) : nlohmann::json(nullptr)}});
      },
      [&](std::size_t chunk) { progress("Progress", {{"chunkLength", chunk}}); },
      [&] { progress("Finished", nlohmann::json::object()); },
  };
  try {
    std::vector<std::uint8_t> package = updater_.download(*offer, events);
    const std::lock_guard lock(updateMutex_);
    // Reached only when the download returned without throwing; a failed one leaves the stored
    // package as it was.
    verifiedPackage_ = std::move(package);
    return CommandOutcome::success(nullptr);
  } catch (const std::exception& error) {
    return CommandOutcome::failure(error.what());
  }
}

CommandOutcome Program::installUpdate() {
  // Held for the whole install, so that a check or download cannot drop or replace the package
  // while it is being used.
  const std::lock_guard lock(updateMutex_);
  if (!verifiedPackage_) return CommandOutcome::failure("no verified update has been downloaded");
  try {
    Updater::install(*verifiedPackage_, programFile_);
    // Dropped only after success: a failed install can be tried again without a new download, a
    // finished one cannot be repeated.
    verifiedPackage_.reset();
    return CommandOutcome::success(nullptr);
  } catch (const std::exception& error) {
    return CommandOutcome::failure(error.what());
  }
}

}  // namespace kelmarn::shell
