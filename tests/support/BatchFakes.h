#pragma once
// A progress bar and an error list for batch-worker tests, in place of the panel's
// widgets. Touched only on the thread that serves the worker's GUI calls.
#include <string>
#include <vector>

#include "engine/ProcessorThread.h"

namespace tw::test {

struct TFakeBar : IProgressBar {
  int position = 0, max = 0, tag = 0;
  bool visible = false;
  int Position() const override { return position; }
  void SetPosition(int p) override { position = p; }
  int Max() const override { return max; }
  void SetMax(int m) override { max = m; }
  bool Visible() const override { return visible; }
  void SetVisible(bool v) override { visible = v; }
  int Tag() const override { return tag; }
};

struct TFakeList : IErrorList {
  std::vector<std::string> lines;
  int clears = 0;
  void Clear() override {
    lines.clear();
    ++clears;
  }
  void Append(const std::vector<std::string>& more) override {
    lines.insert(lines.end(), more.begin(), more.end());
  }
};

}  // namespace tw::test
