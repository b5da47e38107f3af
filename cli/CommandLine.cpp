#include "cli/CommandLine.h"

#include <algorithm>
#include <charconv>

#include "platform/Error.h"

namespace tw::cli {

namespace {

int ParseInt(const std::string& text, const std::string& what) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size())
    throw TError(what + " needs a whole number, not \"" + text + "\"");
  return value;
}

TSetting ParseSetting(const std::string& text) {
  std::size_t dot = text.find('.');
  std::size_t equals = text.find('=');
  if (dot == std::string::npos || equals == std::string::npos || dot == 0 || equals < dot + 2)
    throw TError("--set needs SECTION.KEY=VALUE, not \"" + text + "\"");
  return {text.substr(0, dot), text.substr(dot + 1, equals - dot - 1), text.substr(equals + 1)};
}

TOverwriteMode ParseOverwrite(const std::string& text) {
  if (text == "ask") return TOverwriteMode::Ask;
  if (text == "yes") return TOverwriteMode::Yes;
  if (text == "no") return TOverwriteMode::No;
  throw TError("--overwrite takes ask, yes or no, not \"" + text + "\"");
}

std::vector<int> ParseSelection(const std::string& text) {
  std::vector<int> values;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    values.push_back(ParseInt(text.substr(start, comma - start), "--select"));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (values.size() != 4) throw TError("--select needs X1,Y1,X2,Y2");
  return values;
}

}  // namespace

const std::vector<std::string>& QuickOperations() {
  static const std::vector<std::string> operations = {"rotate-left",  "rotate-right", "rotate-180",
                                                      "flip-h",       "flip-v",       "auto-level",
                                                      "auto-contrast"};
  return operations;
}

TCommandLine ParseCommandLine(int argc, char** argv) {
  TCommandLine line;
  auto value = [&](int& i, const std::string& option) -> std::string {
    if (i + 1 >= argc) throw TError(option + " needs a value");
    return argv[++i];
  };
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      if (line.Operation.empty() && line.PresetPath.empty() && line.Files.empty() &&
          (arg == "redeye" || std::ranges::count(QuickOperations(), arg)))
        line.Operation = arg;
      else
        line.Files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      line.Help = true;
    } else if (arg == "--version") {
      line.Version = true;
    } else if (arg == "--quiet" || arg == "-q") {
      line.Quiet = true;
    } else if (arg == "--preset") {
      line.PresetPath = value(i, arg);
    } else if (arg == "--set") {
      line.Settings.push_back(ParseSetting(value(i, arg)));
    } else if (arg == "--overwrite") {
      line.Overwrite = ParseOverwrite(value(i, arg));
    } else if (arg == "--jobs" || arg == "-j") {
      line.Jobs = ParseInt(value(i, arg), arg);
      if (line.Jobs < 1) throw TError(arg + " needs at least 1");
    } else if (arg == "--select") {
      line.Select = ParseSelection(value(i, arg));
    } else {
      throw TError("unknown option " + arg);
    }
  }
  if (line.Help || line.Version) return line;
  if (line.Operation.empty() && line.PresetPath.empty())
    throw TError("give --preset FILE.bps or an operation");
  if (!line.Operation.empty() && !line.PresetPath.empty())
    throw TError("give either --preset or an operation, not both");
  if (line.Select && line.Operation != "redeye") throw TError("--select belongs to redeye");
  if (line.Files.empty()) throw TError("no files given");
  return line;
}

}  // namespace tw::cli
