#pragma once
// Helpers shared by the desktop program's tests: scratch folders, running a program, and minisign keys
// and signatures made for the test with Debian's minisign tool.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmarn::shell::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmarn-shell-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Runs a program (no shell) and returns its exit status; stdin is closed so nothing can wait for a password.
inline int runProgram(const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool haveMinisign() { return runProgram({"minisign", "-v"}) == 0; }

// A key pair made with `minisign -G -W` in a scratch folder.
class MinisignKeys {
 public:
  explicit MinisignKeys(const std::filesystem::path& folder, const std::string& name = "key")
      : publicKey_(folder / (name + ".pub")), secretKey_(folder / (name + ".key")) {
    if (runProgram({"minisign", "-G", "-f", "-W", "-p", publicKey_.string(), "-s", secretKey_.string()}) != 0) {
      throw std::runtime_error("minisign -G failed");
    }
  }
  std::string publicKeyFile() const { return readText(publicKey_); }

  // Signs the file and returns the signature file's text.
  std::string sign(const std::filesystem::path& file, bool legacy = false, const std::string& trusted = "") const {
    const std::filesystem::path signature = file.string() + ".minisig";
    std::vector<std::string> command{"minisign", "-S", "-s", secretKey_.string(), "-x", signature.string(), "-m",
                                     file.string()};
    if (legacy) command.push_back("-l");
    if (!trusted.empty()) {
      command.push_back("-t");
      command.push_back(trusted);
    }
    if (runProgram(command) != 0) throw std::runtime_error("minisign -S failed");
    return readText(signature);
  }

 private:
  std::filesystem::path publicKey_;
  std::filesystem::path secretKey_;
};

std::string base64(const std::string& bytes);

}  // namespace kelmarn::shell::testing
