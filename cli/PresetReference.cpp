/*
 * Renders the parameter table as documentation. PresetReference walks the sections in table order
 * and hands each to MarkdownSection or ManSection; both draw a key's texts from KeyText and a
 * heading from SectionTitle, so the two forms differ only in markup and escaping. Text from the
 * table has to pass the escaper of its form before it is joined to the markup.
 */
#include "cli/PresetReference.h"

#include <cctype>
#include <string_view>

#include "engine/ParamTable.h"
#include "engine/Processor.h"

namespace tw::cli {

namespace {

// What a section is for, in the words a preset writer looks for.
std::string SectionTitle(const TParamSection& section) {
  // The fixed sections are tested by name first, then the procedure sections by prefix; what is
  // left is taken as a format's options, so JPEGSettings gives "save options of JPEG files".
  if (section.Name == GeneralSection.Name) return "output settings";
  if (section.Name == ImageProcName) return "which procedures run, and in which order";
  if (section.Name.starts_with(ParamSectionPrefix)) {
    std::string_view procedure = section.Name.substr(ParamSectionPrefix.size());
    for (const TEffect& effect : Effects)
      if (effect.Name == procedure) return "parameters of " + std::string(effect.Caption);
  }
  std::string_view format = section.Name.substr(0, section.Name.find("Settings"));
  return "save options of " + std::string(format) + " files";
}

std::string Shown(std::string_view value) {
  return value.empty() ? "empty" : std::string(value);
}

// One key as its reference line says it.
struct TKeyText {
  // Missing is the value that holds when a preset lacks the key, Editor the one the editor begins
  // with; they are separate table entries and may differ.
  std::string Name, Accepts, Missing, Editor, Help;
};

TKeyText KeyText(const TParamSection& section, const TParamKey& key) {
  return {std::string(key.Name), section.Accepts(key), std::string(key.EffectDefault),
          std::string(key.EditorDefault), std::string(key.Help)};
}

// Text as a table cell: bars would end the cell, and <SrcFolder> would be taken for HTML.
std::string MarkdownCell(std::string_view text) {
  std::string cell;
  for (char c : text) {
    if (c == '|')
      cell += "\\|";
    else if (c == '<')
      cell += "&lt;";
    else
      cell += c;
  }
  return cell;
}

std::string MarkdownValue(std::string_view value) {
  // An empty value gets a word in italics, because a pair of backticks with nothing between them
  // would not show as code.
  return value.empty() ? "*empty*" : "`" + std::string(value) + "`";
}

std::string MarkdownSection(const TParamSection& section) {
  std::string text = "### [" + std::string(section.Name) + "]: " + SectionTitle(section) + "\n\n";
  text += "| key | accepts | when missing | editor starts with | what it does |\n";
  text += "|---|---|---|---|---|\n";
  for (const TParamKey* key : section.Keys) {
    TKeyText k = KeyText(section, *key);
    // The cells must follow the order of the header row above, as Markdown matches them to columns
    // by position only.
    text += "| `" + k.Name + "` | " + MarkdownCell(k.Accepts) + " | " + MarkdownValue(k.Missing) +
            " | " + MarkdownValue(k.Editor) + " | " + MarkdownCell(k.Help) + " |\n";
  }
  return text + "\n";
}

// Text as roff reads it: backslashes and minus signs escaped, no line starting with a dot.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // The zero-width \& stops roff from reading a leading dot or apostrophe as a request. Only the
  // front is checked, so the text passed in must be a single line. In mid-line the mark prints
  // nothing, so it does no harm there.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

std::string ManSection(const TParamSection& section) {
  std::string text = ".SS [" + Roff(section.Name) + "]: " + Roff(SectionTitle(section)) + "\n";
  for (const TParamKey* key : section.Keys) {
    TKeyText k = KeyText(section, *key);
    // The full stop is added here, so help texts in the table go without one; a key without help
    // starts directly with "Accepts".
    std::string help = k.Help.empty() ? "" : k.Help + ". ";
    // Guards the write to the first character. The cast to unsigned char is needed because toupper
    // is undefined for negative values, which a plain char can hold for non-ASCII bytes.
    if (!help.empty())
      help[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(help[0])));
    // .TP takes the next line, the bold key name, as the tag and indents what follows, so the
    // newline after the name must stay.
    text += ".TP\n.B " + Roff(k.Name) + "\n" + Roff(help) + "Accepts " + Roff(k.Accepts) +
            "; when missing " + Roff(Shown(k.Missing)) + ", the editor starts with " +
            Roff(Shown(k.Editor)) + ".\n";
  }
  return text;
}

}  // namespace

std::string PresetReference(TReferenceForm form) {
  std::string text;
  for (const TParamSection& section : ParamSections())
    text += form == TReferenceForm::Markdown ? MarkdownSection(section) : ManSection(section);
  return text;
}

}  // namespace tw::cli
