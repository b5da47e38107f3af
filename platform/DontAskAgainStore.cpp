/*
 * Keeps the remembered answers of confirmation dialogs in an ini file: each call turns the dialog
 * into its section name and opens a new TIniFile, so reads and Store meet only in the file.
 */
#include "platform/DontAskAgainStore.h"

#include <string>

#include "platform/Error.h"
#include "platform/IniFile.h"

namespace tw {

namespace {
constexpr const char* kStateKey = "DSA_State";
constexpr const char* kResultKey = "LastResult";
}  // namespace

std::string_view DsaDialogName(TDsaDialog dialog) {
  switch (dialog) {
    case TDsaDialog::Rotate:
      return "Rotate";
    case TDsaDialog::AutoLevel:
      return "AutoLevel";
    case TDsaDialog::AutoContrast:
      return "AutoContrast";
    case TDsaDialog::RedEye:
      return "RedEye";
  }
  throw TError("Unknown confirmation dialog " + std::to_string(static_cast<int>(dialog)));
}

TDontAskAgainStore::TDontAskAgainStore(std::filesystem::path file) : file_(std::move(file)) {}

bool TDontAskAgainStore::IsDontAskSet(TDsaDialog dialog) const {
  return TIniFile(file_).ReadInteger(DsaDialogName(dialog), kStateKey, 0) != 0;
}

TDsaResult TDontAskAgainStore::LastResult(TDsaDialog dialog) const {
  int stored = TIniFile(file_).ReadInteger(DsaDialogName(dialog), kResultKey,
                                           static_cast<int>(TDsaResult::No));
  return static_cast<TDsaResult>(stored);
}

void TDontAskAgainStore::Store(TDsaDialog dialog, TDsaResult answer) {
  // Looked up outside the try, so the error for an unknown dialog keeps its own message.
  std::string_view name = DsaDialogName(dialog);
  try {
    TIniFile ini(file_);
    // The answer first: a state that is set always comes with its answer.
    ini.WriteInteger(name, kResultKey, static_cast<int>(answer));
    // A second, separate replacement of the file: if it fails, the new answer stays stored and the
    // state keeps its old value, so a dialog not yet set stays unset.
    ini.WriteInteger(name, kStateKey, 1);
  } catch (const TError&) {
    throw TError("Unable to create key " + file_.string() + " [" + std::string(name) + "]");
  }
}

}  // namespace tw
