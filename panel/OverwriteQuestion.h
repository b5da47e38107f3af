#pragma once
// The overwrite question of a batch: "File ... already exists. Do you want to replace
// it?" in a modal box centred on the screen with Yes, No, No to All and Yes to All.
// Escape or the close box answer No (the existing file stays). GUI thread only.
#include <QString>

#include "engine/Processor.h"

class QWidget;

namespace tw {

TOverwriteAnswer AskOverwriteQuestion(const QString& question, QWidget* parent = nullptr);

}  // namespace tw
