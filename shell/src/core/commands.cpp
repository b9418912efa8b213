/*
 * Carries out the page's commands on the save and tutorial files, and its request to quit. Each
 * call comes in two steps: admit takes a turn on the files the command changes, and run, which may
 * be on another thread, waits for that turn, does the work and passes the turn on. The order of
 * the admit calls therefore decides the order of the writes. File errors and bad arguments come
 * back to the page as failure texts.
 */
#include "shell/src/core/commands.h"

#include <array>
#include <utility>
#include <vector>

namespace kelmarn::shell {

namespace {

constexpr std::string_view saveFile = "save.json";
constexpr std::string_view backupFile = "save-backup.json";
constexpr std::string_view tutorialFile = "tutorial.json";

// A new file command also needs a branch in runFileCommand, or it would report success without
// doing anything, and an entry in filesChangedBy if it changes a file.
constexpr std::array<std::string_view, 7> commandNames{
    "save_read", "save_write", "save_clear", "save_backup", "tutorial_read", "tutorial_write", "quit"};

// The files whose order a command must keep: writers of a file, and a backup which reads the save
// and must see every save written before it was asked for.
std::vector<std::string> filesChangedBy(std::string_view name) {
  if (name == "save_write" || name == "save_clear") return {std::string(saveFile)};
  if (name == "save_backup") return {std::string(saveFile), std::string(backupFile)};
  if (name == "tutorial_write") return {std::string(tutorialFile)};
  // Reads and quit take no turn, so a read is not ordered against writes asked for earlier.
  return {};
}

// A named text argument; anything else is refused rather than written as something the page did not mean.
std::string textArgument(const nlohmann::json& arguments, const char* key) {
  // Thrown as FileError so that runFileCommand turns a bad argument into a failure reply.
  if (!arguments.is_object() || !arguments.contains(key)) {
    throw FileError(std::string("missing argument `") + key + "`");
  }
  const nlohmann::json& value = arguments.at(key);
  if (!value.is_string()) throw FileError(std::string("argument `") + key + "` must be text");
  return value.get<std::string>();
}

// Decodes each character to its code point and checks it: the bytes C3 A9 give 3 and 0x29, joined
// to 0xE9.
bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    // Refuses a character cut off at the end, before the loop below could read past the text.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Refuses overlong forms (C0 80 gives 0, below 0x80), surrogates (ED A0 80 gives 0xD800) and
    // values past the last code point (F4 90 80 80 gives 0x110000).
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// The page receives the file as text; a file that is not UTF-8 fails the read with an error text.
nlohmann::json textOrNull(const std::optional<std::string>& text, std::string_view name) {
  // Null tells the page there is no file; an empty file gives empty text instead.
  if (!text) return nullptr;
  // The JSON library by default throws when it writes out invalid UTF-8, so such bytes are refused
  // here as an ordinary failure.
  if (!isUtf8(*text)) throw FileError(std::string(name) + " is not valid UTF-8 text");
  return nlohmann::json(*text);
}

}  // namespace

CommandSet::CommandSet(FileStore& files, std::function<void(int)> endProgram,
                       std::chrono::milliseconds quitWaitLimit)
    : files_(files), endProgram_(std::move(endProgram)), quitWaitLimit_(quitWaitLimit) {}

bool CommandSet::isCommand(std::string_view name) {
  for (const std::string_view known : commandNames) {
    if (known == name) return true;
  }
  return false;
}

AdmittedCommand CommandSet::admit(std::string name, nlohmann::json arguments) {
  // Must come before the name is moved into the result below.
  std::vector<std::string> files = filesChangedBy(name);
  FileTurn turn = files.empty() ? FileTurn{} : files_.admit(std::move(files));
  return AdmittedCommand{std::move(name), std::move(arguments), std::move(turn)};
}

CommandOutcome CommandSet::run(AdmittedCommand command) {
  if (!isCommand(command.name)) return CommandOutcome::failure("unknown command `" + command.name + "`");
  if (command.name == "quit") {
    // Saves already on their way finish first; the close timeout still bounds the whole wait.
    files_.waitIdle(std::chrono::steady_clock::now() + quitWaitLimit_);
    // The exit that the desktop program passes in does not return, so the success below is reached
    // only with one that does.
    endProgram_(0);
    return CommandOutcome::success(nullptr);
  }
  command.turn.wait();
  CommandOutcome outcome = runFileCommand(command.name, command.arguments);
  // Reached after a failed write too, since runFileCommand catches FileError, so the next command
  // in line can go on.
  command.turn.finish();
  return outcome;
}

CommandOutcome CommandSet::runFileCommand(const std::string& name, const nlohmann::json& arguments) {
  try {
    if (name == "save_read") return CommandOutcome::success(textOrNull(files_.read(saveFile), saveFile));
    if (name == "tutorial_read") return CommandOutcome::success(textOrNull(files_.read(tutorialFile), tutorialFile));
    if (name == "save_write") {
      // The argument is checked before write is called, so a missing or non-text snapshot leaves
      // the save untouched.
      files_.write(saveFile, textArgument(arguments, "snapshot"));
    } else if (name == "tutorial_write") {
      files_.write(tutorialFile, textArgument(arguments, "data"));
    } else if (name == "save_clear") {
      // Removes the save only; the backup file stays.
      files_.remove(saveFile);
    } else if (name == "save_backup") {
      files_.copy(saveFile, backupFile);
    }
    return CommandOutcome::success(nullptr);
  } catch (const FileError& error) {
    return CommandOutcome::failure(error.what());
  }
}

}  // namespace kelmarn::shell
