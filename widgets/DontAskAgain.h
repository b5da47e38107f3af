#pragma once
// Confirmations with a "Do not ask me again." check box, over the store of answers
// (platform/DontAskAgainStore.h). GUI thread only.
#include <QString>
#include <filesystem>

#include "platform/DontAskAgainStore.h"

class QWidget;

namespace tw {

class TDontAskAgain {
 public:
  explicit TDontAskAgain(std::filesystem::path file);

  bool IsDontAskSet(TDsaDialog dialog) const;
  // When the dialog's state is set, returns the stored answer without showing anything.
  // Otherwise shows a modal Yes/No box centred on the screen (question icon, Yes the
  // default, Escape answers No) with the check box "Do not ask me again."; when it is
  // closed with the box ticked, stores the answer (which may throw TError "Unable to
  // create key ..."). Returns the answer.
  TDsaResult ConfirmDontAsk(TDsaDialog dialog, const QString& caption, const QString& message,
                            QWidget* parent = nullptr);

  const TDontAskAgainStore& Store() const { return store_; }

 private:
  TDontAskAgainStore store_;
};

}  // namespace tw
