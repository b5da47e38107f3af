#pragma once
// What the command line shows on a terminal: the progress bar and the overwrite question.
#include <mutex>
#include <string>

#include "engine/Processor.h"

namespace tw::cli {

bool StderrIsTerminal();
bool StdinIsTerminal();

// A one-line progress bar on stderr; quiet when stderr is not a terminal.
class TProgressLine {
 public:
  TProgressLine(int total, bool enabled);
  ~TProgressLine();
  void Step();
  // Prints a line above the bar.
  void Print(const std::string& line);

 private:
  void Draw();
  std::mutex mutex_;
  int total_;
  int done_ = 0;
  bool enabled_;
};

// Asks on the terminal; end of input means No.
TOverwriteAnswer AskOnTerminal(const std::string& question);

}  // namespace tw::cli
