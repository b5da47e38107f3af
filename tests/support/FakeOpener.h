#pragma once
// A stand-in for the desktop's opener (xdg-open), first on PATH for the life of a test: it
// appends each address it is given to a log and ends with the exit status asked for
// (xdg-open ends with 3 when it finds no program, a browser, for the address). Without an
// exit status there is no opener on PATH at all.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

namespace tw::test {

class TFakeOpener {
 public:
  explicit TFakeOpener(std::optional<int> exitStatus) {
    if (exitStatus) {
      const std::filesystem::path script = dir_ / "xdg-open";
      WriteFileBytes(script, "#!/bin/sh\necho \"$1\" >> \"" + Log().string() + "\"\nexit " +
                                 std::to_string(*exitStatus) + "\n");
      std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    path_.emplace("PATH", dir_.Path().string());
  }
  // The addresses given so far, oldest first.
  std::vector<std::string> Opened() const {
    std::vector<std::string> lines;
    std::ifstream log(Log());
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path Log() const { return dir_ / "opened.log"; }

  TTempDir dir_;
  std::optional<TScopedEnv> path_;
};

}  // namespace tw::test
