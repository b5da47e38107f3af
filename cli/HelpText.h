#pragma once
#include <string_view>

namespace tw::cli {

// The text of --help, written like a manual page.
std::string_view HelpText();

}  // namespace tw::cli
