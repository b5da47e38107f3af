#pragma once
// The one exception type of the program. Its message is shown to users as it stands
// (the error list, the command line), so it is written for them.
#include <stdexcept>
#include <string>

namespace tw {

class TError : public std::runtime_error {
 public:
  explicit TError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tw
