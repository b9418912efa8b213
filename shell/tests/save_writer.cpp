// The kill test's child: writes "save.json" in the given folder over and over through the program's own
// file store, each time a different complete snapshot, until it is killed.
//
//   kelmarn_save_writer <data folder>

#include <cstdio>
#include <string>

#include "shell/src/core/file_store.h"
#include "shell/tests/save_snapshot.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelmarn_save_writer <data folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  kelmarn::shell::FileStore files([&] { return folder; });
  for (unsigned serial = 1;; ++serial) {
    files.write("save.json", kelmarn::shell::testing::snapshotText(serial));
    if (serial == 1) std::fputs("first save written\n", stdout), std::fflush(stdout);
  }
}
