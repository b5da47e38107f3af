/*
 * Turns argv into a TCommandLine in two passes. The first lets getopt_long apply options as they
 * come and collects the other words; the second, run once all options are known, sorts those words
 * into one operation and the files. Checks on the combination come last, and mistakes are thrown
 * as TError. Parsing goes through getopt's global variables, so two calls must not overlap.
 */
#include "cli/CommandLine.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>

#include "platform/Error.h"
#include "platform/IniFile.h"

namespace tw::cli {

namespace {

int ParseInt(const std::string& text, const std::string& what) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requiring end to reach the end of the text refuses "12x"; empty text and numbers too big for
  // int fail through ec. A minus sign is accepted, so callers check the range themselves.
  if (ec != std::errc() || end != text.data() + text.size())
    throw TError(what + " needs a whole number, not \"" + text + "\"");
  return value;
}

TSetting ParseSetting(const std::string& text) {
  std::size_t dot = text.find('.');
  std::size_t equals = text.find('=');
  // The first dot and the first equals sign split the text, so the value may contain both. "A.B=1"
  // has dot 1 and equals 3 and passes; "A.=1" has equals 2, below 1 + 2, and is refused for its
  // empty key. The same test catches an equals sign before the dot.
  if (dot == std::string::npos || equals == std::string::npos || dot == 0 || equals < dot + 2)
    throw TError("--set needs SECTION.KEY=VALUE, not \"" + text + "\"");
  // The value as a preset file's line would give it, quotes and all.
  return {text.substr(0, dot), text.substr(dot + 1, equals - dot - 1),
          ProfileValue(text.substr(equals + 1))};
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
    // Without a further comma the count is huge and substr stops at the end of the text. An empty
    // part, as after the last comma of "1,2,3,", is refused by ParseInt before the count of four
    // is checked.
    values.push_back(ParseInt(text.substr(start, comma - start), "--select"));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (values.size() != 4) throw TError("--select needs X1,Y1,X2,Y2");
  return values;
}

// --date-source as the value of General.DateSource.
std::string ParseDateSource(const std::string& text) {
  if (text == "file") return "0";
  if (text == "capture") return "1";
  throw TError("--date-source takes file or capture, not \"" + text + "\"");
}

TReferenceForm ParseKeysForm(const char* text) {
  // The value is optional, so a bare --keys arrives here as null. getopt_long takes an optional
  // value only in the form --keys=man; in "--keys man" the second word is left as an ordinary
  // word.
  const std::string form = text ? text : "markdown";
  if (form == "markdown") return TReferenceForm::Markdown;
  if (form == "man") return TReferenceForm::Man;
  throw TError("--keys takes markdown or man, not \"" + form + "\"");
}

// Long options without a short form get codes above the character range.
enum TLongOnly : int {
  OptVersion = 256,
  OptPreset,
  OptSet,
  OptOverwrite,
  OptSelect,
  OptKeys,
  OptFast,
  OptStripGps,
  OptDateSource
};

// The zero entry at the end tells getopt_long where the table stops. A new option needs an entry
// here and a case in ApplyOption, whose switch would otherwise ignore it silently.
constexpr option LongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OptVersion},
    {"quiet", no_argument, nullptr, 'q'},
    {"recursive", no_argument, nullptr, 'r'},
    {"dry-run", no_argument, nullptr, 'n'},
    {"jobs", required_argument, nullptr, 'j'},
    {"preset", required_argument, nullptr, OptPreset},
    {"set", required_argument, nullptr, OptSet},
    {"overwrite", required_argument, nullptr, OptOverwrite},
    {"select", required_argument, nullptr, OptSelect},
    {"keys", optional_argument, nullptr, OptKeys},
    {"fast", no_argument, nullptr, OptFast},
    {"strip-gps", no_argument, nullptr, OptStripGps},
    {"date-source", required_argument, nullptr, OptDateSource},
    {nullptr, 0, nullptr, 0},
};
// "+": stop at the first word that is no option; ":": a missing value is told apart.
constexpr const char* ShortOptions = "+:hqrnj:";

// The message for what getopt refused: the option as typed (one letter of a bundle).
std::string RefusedOption(int code, std::string_view typed) {
  const bool isLong = typed.starts_with("--");
  std::string option = isLong ? std::string(typed.substr(0, typed.find('=')))
                              : std::string("-") + static_cast<char>(optopt);
  if (code == ':') return option + " needs a value";
  return "unknown option " + option;
}

// Runs in the order the options were typed: a repeated --jobs or --overwrite replaces the earlier
// value, while settings pile up in Settings in sequence.
void ApplyOption(TCommandLine& line, int code, const char* value) {
  switch (code) {
    case 'h':
      line.Help = true;
      break;
    case OptVersion:
      line.Version = true;
      break;
    case 'q':
      line.Quiet = true;
      break;
    case 'r':
      line.Recursive = true;
      break;
    case 'n':
      line.DryRun = true;
      break;
    case 'j':
      line.Jobs = ParseInt(value, "--jobs");
      if (line.Jobs < 1) throw TError("--jobs needs at least 1");
      break;
    case OptPreset:
      line.PresetPath = value;
      break;
    case OptSet:
      line.Settings.push_back(ParseSetting(value));
      break;
    case OptOverwrite:
      line.Overwrite = ParseOverwrite(value);
      break;
    case OptSelect:
      line.Select = ParseSelection(value);
      break;
    case OptKeys:
      line.Keys = ParseKeysForm(value);
      break;
    case OptFast:
      line.Settings.push_back({"PRM_Resize", "FastDecode", "True"});
      break;
    // Shorthands for General keys: settings like --set, in their place among them.
    case OptStripGps:
      line.Settings.push_back({"General", "StripGPS", "1"});
      break;
    case OptDateSource:
      line.Settings.push_back({"General", "DateSource", ParseDateSource(value)});
      break;
  }
}

bool IsOperation(const std::string& word) {
  // redeye is accepted as an operation but stays out of the QuickOperations list, so users of that
  // list do not get it.
  return word == "redeye" || std::ranges::count(QuickOperations(), word) > 0;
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
  // Options may stand before and after the operation word and between files; getopt is
  // restarted after each word it stops at ("+": stop at the first non-option).
  std::vector<std::string> words;
  optind = 0;  // a full restart of getopt's state
  opterr = 0;  // messages are ours
  while (optind < argc) {
    // getopt turns an optind of 0 into 1 when it starts, so the first call is taken to begin at
    // argv[1].
    const int before = optind == 0 ? 1 : optind;
    const int code = getopt_long(argc, argv, ShortOptions, LongOptions, nullptr);
    if (code == -1) {
      if (optind >= argc) break;
      // getopt has just consumed a "--", so all that follows are plain words, even with a leading
      // dash. The comparison with before rules out a "--" taken earlier as a value: in "--preset
      // -- x" the call that stops at x begins at index 3, and the "--" at index 2 does not count.
      if (std::string_view(argv[optind - 1]) == "--" && optind - 1 >= before) {
        for (int i = optind; i < argc; ++i) words.emplace_back(argv[i]);
        break;
      }
      // Stepping over the word by hand lets the next call carry on with the options behind it.
      words.emplace_back(argv[optind++]);
      continue;
    }
    if (code == '?' || code == ':') throw TError(RefusedOption(code, argv[optind - 1]));
    ApplyOption(line, code, optarg);
  }
  for (const std::string& word : words) {
    // Only the first word can be the operation, and only without a preset: in "rotate-left flip-h"
    // the second word is a file name.
    if (line.Operation.empty() && line.PresetPath.empty() && line.Files.empty() &&
        IsOperation(word))
      line.Operation = word;
    else
      line.Files.push_back(word);
  }
  // These requests need neither files nor an operation, so they return ahead of the checks below.
  if (line.Help || line.Version || line.Keys) return line;
  if (line.Operation.empty() && line.PresetPath.empty())
    throw TError("give --preset FILE.bps or an operation");
  if (!line.Operation.empty() && !line.PresetPath.empty())
    throw TError("give either --preset or an operation, not both");
  if (line.Select && line.Operation != "redeye") throw TError("--select belongs to redeye");
  if (line.Files.empty()) throw TError("no files given");
  return line;
}

}  // namespace tw::cli
