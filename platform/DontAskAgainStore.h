#pragma once
// The answers of confirmations that offer "Do not ask me again": the file
// "DontAskAgain.ini", one section per dialog named after it, holding "DSA_State" (1 once
// the box was ticked) and "LastResult" (the answer then given: 6 Yes, 7 No). A dialog
// without a section or with "DSA_State" missing or 0 counts as not set. The file is read
// afresh on every call, so removing a section brings its question back even while running.
#include <filesystem>
#include <string_view>

namespace tw {

enum class TDsaDialog { Rotate = 1, AutoLevel = 2, AutoContrast = 3, RedEye = 4 };

// The answers as stored (the Windows message-box result codes).
enum class TDsaResult : int { Yes = 6, No = 7 };

// The dialog's name, also its section: "Rotate", "AutoLevel", "AutoContrast", "RedEye".
std::string_view DsaDialogName(TDsaDialog dialog);

class TDontAskAgainStore {
 public:
  explicit TDontAskAgainStore(std::filesystem::path file);

  const std::filesystem::path& FileName() const { return file_; }

  bool IsDontAskSet(TDsaDialog dialog) const;
  // The stored answer; No when nothing is stored.
  TDsaResult LastResult(TDsaDialog dialog) const;
  // Stores DSA_State = 1 and the answer. Throws TError "Unable to create key " + the
  // file and section when the file cannot be written.
  void Store(TDsaDialog dialog, TDsaResult answer);

 private:
  std::filesystem::path file_;
};

}  // namespace tw
