#pragma once
// Comma text: a list of text lines held in one text, the form the Text procedure's
// caption lines are stored in.
//
// Encoding writes a line unchanged unless it holds a blank, a control character
// (codes 1 to 32), a double quote or a comma; such a line is written between double
// quotes with inner quotes doubled. Lines are joined with commas; no lines give an empty
// text and one empty line gives "".
//
// Decoding skips leading blanks and control characters; a quoted item runs to its
// closing quote (a doubled quote stands for one), any other item to the next comma,
// blank or control character; blanks after an item are skipped, a comma ends the item,
// and a comma at the very end adds an empty last line.
#include <string>
#include <string_view>
#include <vector>

namespace tw {

std::string EncodeCommaText(const std::vector<std::string>& lines);
std::vector<std::string> DecodeCommaText(std::string_view text);

}  // namespace tw
