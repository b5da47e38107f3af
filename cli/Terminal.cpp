/*
 * Draws a one-line progress bar on stderr and asks the overwrite question there, reading the
 * answer from stdin. Steps and printed lines take one mutex, so calls from several threads cannot
 * mix their output or lose a count.
 */
#include "cli/Terminal.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace tw::cli {

bool StderrIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}
bool StdinIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

TProgressLine::TProgressLine(int total, bool enabled)
    : total_(total), enabled_(enabled && StderrIsTerminal()) {
  Draw();
}

TProgressLine::~TProgressLine() {
  if (enabled_) std::fputs("\r\033[K", stderr);
}

void TProgressLine::Step() {
  std::lock_guard lock(mutex_);
  ++done_;
  Draw();
}

void TProgressLine::Print(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (enabled_) std::fputs("\r\033[K", stderr);
  std::fprintf(stderr, "%s\n", line.c_str());
  Draw();
}

// Step and Print call this with mutex_ held; std::mutex is not recursive, so locking here would
// deadlock.
void TProgressLine::Draw() {
  if (!enabled_) return;
  constexpr int width = 30;
  // A total of 0 gives a full bar. Otherwise the division rounds down: 1 of 4 fills 30 / 4 = 7
  // places.
  int filled = total_ ? done_ * width / total_ : width;
  std::string bar(filled, '#');
  bar.resize(width, '.');
  std::fprintf(stderr, "\r[%s] %d/%d", bar.c_str(), done_, total_);
  std::fflush(stderr);
}

TOverwriteAnswer AskOnTerminal(const std::string& question) {
  for (;;) {
    std::fprintf(stderr, "\r\033[K%s\n[y]es, [n]o, [N]o to all, [Y]es to all: ", question.c_str());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) return TOverwriteAnswer::No;
    if (answer == "y" || answer == "yes") return TOverwriteAnswer::Yes;
    if (answer == "n" || answer == "no" || answer.empty()) return TOverwriteAnswer::No;
    if (answer == "N") return TOverwriteAnswer::NoToAll;
    if (answer == "Y") return TOverwriteAnswer::YesToAll;
  }
}

}  // namespace tw::cli
