/*
 * Runs batches for their owning widgets and hands the workers' calls over to the GUI thread. The
 * queue's first callback posts a Qt event that runs the pending calls; the second asks the
 * overwrite question. Start only converts its arguments for batches_, while Finish cancels, waits
 * briefly and then keeps events moving until the owner's batches have ended.
 */
#include "panel/BatchBridge.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <chrono>

#include "engine/Processor.h"
#include "panel/OverwriteQuestion.h"

namespace tw {
namespace {

using namespace std::chrono_literals;

// Waiting up to this long shows nothing: most files end well within it.
constexpr auto QuietWait = 400ms;
constexpr auto NoteRefresh = 50ms;

std::vector<std::string> ToPaths(const QStringList& files) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(files.size()));
  for (const QString& file : files) paths.push_back(file.toStdString());
  return paths;
}

class TFinishingNote : public QLabel {
 public:
  explicit TFinishingNote(const QWidget* over)
      : QLabel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("FinishingNote");
    setStyleSheet(
        "QLabel { background: #ffffe1; color: #202020; border: 1px solid #767676;"
        " padding: 6px 10px; }");
    centre_ = over ? over->mapToGlobal(over->rect().center())
                   : QGuiApplication::primaryScreen()->availableGeometry().center();
  }
  void SetCount(int files) {
    const QString text = TBatchBridge::FinishingText(files);
    // Finish calls this on each pass of its loop, so an unchanged visible note is left alone
    // instead of being laid out and raised again.
    if (text == this->text() && isVisible()) return;
    setText(text);
    adjustSize();
    // With centre_ at (500, 400) and a 121 by 31 label, rect().center() is (60, 15) and the note
    // moves to (440, 385).
    move(centre_ - rect().center());
    show();
    raise();
  }

 private:
  QPoint centre_;
};

}  // namespace

TBatchBridge::TBatchBridge(QObject* parent)
    : QObject(parent),
      queue_(
          [this] {
            // The queued connection makes RunPending run later from the event loop of this
            // object's thread, whichever thread triggers the callback.
            QMetaObject::invokeMethod(
                this, [this] { queue_.RunPending(); }, Qt::QueuedConnection);
          },
          [](const std::string& question) {
            return AskOverwriteQuestion(QString::fromStdString(question));
          }),
      batches_(queue_) {}

TBatchBridge::~TBatchBridge() = default;

void TBatchBridge::Start(const QWidget* owner, const QString& presetPath, const QStringList& files,
                         std::unique_ptr<TProcessor> processor, IProgressBar* bar,
                         IErrorList* errors, TProcessorThread::TFinished onFinished) {
  batches_.Start(owner, presetPath.toStdString(), ToPaths(files), std::move(processor), bar, errors,
                 std::move(onFinished));
}

// Cancel comes first so that the wait lasts only until the current files are done. The loop
// processes events before each wait, which also delivers the queued RunPending calls.
void TBatchBridge::Finish(const QWidget* owner, const QWidget* noteOver) {
  batches_.Cancel(owner);
  if (batches_.Wait(owner, QuietWait)) return;
  TFinishingNote note(noteOver);
  do {
    note.SetCount(batches_.Running(owner));
    // Paint the note; the user's input waits until the batches are done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } while (!batches_.Wait(owner, NoteRefresh));
}

QString TBatchBridge::FinishingText(int files) {
  return files == 1 ? QStringLiteral("Finishing 1 file\u2026")
                    : QStringLiteral("Finishing %1 files\u2026").arg(files);
}

}  // namespace tw
