/*
 * Keeps three things in step: the box windows standing in dock_, the records of manager_ and the
 * settings files on disk. A window's objectName is the key to its record's BoxName. LoadBoxes
 * turns records into windows; NewBox makes the record and its file first and the window last;
 * StoreBoxes copies positions back into the records and saves the list. Adding, removing and
 * clearing end with RestackBoxes and then SaveBoxes, so that the stored positions are those after
 * restacking.
 */
#include "panel/BoxList.h"

#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <array>
#include <filesystem>

#include "editor/ProcessorForm.h"
#include "engine/Processor.h"
#include "panel/BoxDispatch.h"
#include "panel/QuickValues.h"
#include "platform/AppFolders.h"
#include "platform/Error.h"

namespace tw {
namespace {

struct TBoxTypeInfo {
  const char* Caption;      // of the settings dialog; the editor's own for a custom box
  const char* DefaultFile;  // what the last new box of the type was given
};

const TBoxTypeInfo& Info(TBoxType type) {
  // Indexed by the enum's number, so the rows must stay in the order of TBoxType: ColorBalanceBox
  // is 1 and gets the second row, "rgb.def".
  static const std::array<TBoxTypeInfo, BoxTypeCount> infos{{
      {"Resize Vessa Settings", "resize.def"},
      {"Color Balance Vessa Settings", "rgb.def"},
      {"Hue&Saturation Vessa Settings", "hsl.def"},
      {"Brightness&Contrast Vessa Settings", "bc.def"},
      {"Custom Vessa Settings", ""},
  }};
  return infos[static_cast<std::size_t>(type)];
}

TProcessorMode SettingsMode(TBoxType type) {
  return type == TBoxType::CustomBox ? TProcessorMode::CustomBoxSettings
                                     : TProcessorMode::BoxTypeSettings;
}

std::filesystem::path ToPath(const QString& text) {
  return std::filesystem::path(text.toStdString());
}

QString FromError(const TError& error) {
  return QString::fromStdString(error.what());
}

const QString ClearQuestion = QStringLiteral("Are you sure you want to clear all Vessa panels?");

}  // namespace

QString TBoxList::SettingsCaption(TBoxType type) {
  return Info(type).Caption;
}

QString TBoxList::DefaultFileName(TBoxType type) {
  return Info(type).DefaultFile;
}

TBoxList::TBoxList(QWidget& panel, QWidget& dock, TBoxDispatch& dispatch, TPanelHooks hooks)
    : panel_(panel), dock_(dock), dispatch_(dispatch), hooks_(std::move(hooks)), BoxPopup_(&panel) {
  BoxPopup_.setObjectName("BoxPopup");
  connect(BoxPopup_.addAction("Settings..."), &QAction::triggered, this, &TBoxList::Setting1Click);
  BoxPopup_.addSeparator();
  connect(BoxPopup_.addAction("Remove"), &QAction::triggered, this, &TBoxList::Remove1Click);
  dispatch_.OpenBoxSettings = [this](TPicBoxWindow* box) { OpenBoxSettings(*box); };
  try {
    std::filesystem::create_directories(SettingsFolder());
    manager_ = std::make_unique<TBoxManager>(SettingsFolder());
  } catch (const std::exception& error) {
    // Nothing is written over a list that could not be read.
    loadProblems_.append(QStringLiteral("The Vessa list cannot be opened: %1").arg(error.what()));
    return;
  }
  dispatch_.NewCustomBox = [this](const TProcessor& processor) {
    return NewBox(TBoxType::CustomBox, &processor);
  };
}

// The order matters: the dispatch callbacks hold this and go first; StoreBoxes reads positions
// from the windows, so it runs before they are deleted. The windows are children of dock_ and
// would not go with this object by themselves, hence the explicit deletion.
TBoxList::~TBoxList() {
  dispatch_.OpenBoxSettings = nullptr;
  dispatch_.NewCustomBox = nullptr;
  // The panel is going: a failure can only be told on the terminal.
  if (manager_)
    for (const QString& problem : StoreBoxes()) qWarning("%s", qPrintable(problem));
  // While the dispatch still exists: each box finishes its batches as it goes.
  qDeleteAll(dock_.findChildren<TAddedBox*>(Qt::FindDirectChildrenOnly));
}

void TBoxList::Warn(const QString& text) {
  QMessageBox::warning(&panel_, QStringLiteral("Tarnwell"), text);
}

TAddedBox* TBoxList::CreateBoxWindow(const QString& name, TBoxType type) {
  // Info indexes an array by the type, so an unknown number gets no window. LoadBoxes uses the
  // result unchecked, because TBoxManager::Load lets only types from 0 to BoxTypeCount - 1
  // through.
  if (static_cast<int>(type) >= BoxTypeCount) return nullptr;
  auto* box = new TAddedBox(type, name, &dock_);
  dispatch_.AttachBox(*box);
  box->OnBoxMoved = [this](TPicBoxWindow*) { hooks_.RestackBoxes(); };
  box->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(box, &QWidget::customContextMenuRequested, this,
          [this, box](const QPoint& at) { ShowBoxPopup(*box, at); });
  return box;
}

// isHidden tells a box's own state and not whether the panel is on screen, so boxes count even
// before the panel is shown. The result runs from top to bottom by y; boxes at the same height
// keep the order in which dock_ holds them.
QList<TAddedBox*> TBoxList::BoxWindows() const {
  QList<TAddedBox*> boxes;
  for (TAddedBox* box : dock_.findChildren<TAddedBox*>(Qt::FindDirectChildrenOnly))
    if (!box->isHidden()) boxes.append(box);
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const TAddedBox* a, const TAddedBox* b) { return a->y() < b->y(); });
  return boxes;
}

void TBoxList::LoadBoxes() {
  if (manager_) {
    for (const std::string& problem : manager_->Load())
      loadProblems_.append(QString::fromStdString(problem));
    // Stored positions count from the column's top; the quick box stays above them all.
    const QWidget* quick = dock_.findChild<QWidget*>("BoxQuickProcessor");
    // With the quick box ending at 60, records at DockPos 0 and 90 land at 60 and 150. The shift
    // is the same for all records, so their order holds; without a quick box there is no shift.
    const int below = quick ? quick->y() + quick->height() : 0;
    for (const auto& record : manager_->Items()) {
      const QString name = QString::fromStdString(record->BoxName);
      TAddedBox* box = CreateBoxWindow(name, record->BoxType);
      box->move(0, below + record->DockPos);
      box->setVisible(record->Visible);
      box->InitDropTarget(QString::fromStdString(
          (manager_->SettingsFolder() / (record->BoxName + ".dat")).string()));
      try {
        ShowQuickValues(*box);
      } catch (const TError& error) {
        loadProblems_.append(name + ": " + FromError(error));
      }
    }
  }
  hooks_.RestackBoxes();
  if (loadProblems_.isEmpty()) return;
  // Told once the panel is up, without holding up the start.
  QTimer::singleShot(0, this, [this] {
    auto* message = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tarnwell"),
                                    QStringLiteral("Some Vessas could not be restored."),
                                    QMessageBox::Ok, &panel_);
    message->setObjectName("msgLoadProblems");
    message->setInformativeText(loadProblems_.join('\n'));
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setWindowFlag(Qt::WindowStaysOnTopHint);
    message->setModal(false);
    message->show();
  });
}

// Needs manager_, which both callers check first. Failures are gathered instead of ending the run:
// if one box's quick values cannot be written, the other boxes and the list itself are still
// saved.
QStringList TBoxList::StoreBoxes() {
  QStringList problems;
  for (TAddedBox* box : BoxWindows()) {
    TBox* record = manager_->FindBox(box->objectName().toStdString());
    if (!record) continue;
    // A new record starts with DockPos 0 and Visible false; the pass that NewBox ends with gives
    // it its real values here.
    record->DockPos = box->y();
    record->Visible = !box->isHidden();
    if (box->BoxType == TBoxType::CustomBox) continue;
    try {
      StoreQuickValues(*box);
    } catch (const TError& error) {
      problems.append(box->objectName() + ": " + FromError(error));
    }
  }
  try {
    manager_->Save();
  } catch (const TError& error) {
    problems.append(QStringLiteral("The Vessa list was not saved: ") + FromError(error));
  }
  return problems;
}

void TBoxList::SaveBoxes() {
  if (!manager_) return;
  const QStringList problems = StoreBoxes();
  if (!problems.isEmpty()) Warn(problems.join('\n'));
}

// Returns the edited processor, owned by the caller, or null when the dialog was not accepted.
// Needs manager_ for the folder; a custom box has no default file and starts from a new processor.
std::unique_ptr<TProcessor> TBoxList::RunNewBoxEditor(TBoxType type) {
  TfmProcessor editor(&panel_);
  editor.SetMode(SettingsMode(type));
  editor.setWindowTitle(SettingsCaption(type));
  auto processor = std::make_unique<TProcessor>();
  if (type != TBoxType::CustomBox) {
    try {
      processor->LoadPreset(manager_->SettingsFolder() / DefaultFileName(type).toStdString());
    } catch (const TError& error) {
      // Only a pre-fill: the dialog opens with a new processor's values.
      Warn(FromError(error));
      processor = std::make_unique<TProcessor>();
    }
  }
  editor.SetProcessor(processor.get());
  const bool accepted = hooks_.ShowModalDialog(editor) == QDialog::Accepted;
  // processor was declared after editor and so is destroyed before it when the dialog was
  // cancelled; detaching keeps the editor from holding a pointer to a dead object.
  editor.SetProcessor(nullptr);
  if (!accepted) return nullptr;
  return processor;
}

TAddedBox* TBoxList::NewBox(TBoxType type, const TProcessor* processor) {
  if (!manager_) {
    Warn(loadProblems_.value(0));
    return nullptr;
  }
  std::unique_ptr<TProcessor> edited;
  if (!processor) {
    edited = RunNewBoxEditor(type);
    if (!edited) return nullptr;  // cancelled: nothing added, Counter unchanged
    processor = edited.get();
  }
  // name stays empty until AddBox has succeeded, so the handler knows whether there is a record to
  // take back. If only SavePreset fails, RemoveBox drops both the record and whatever was written
  // of its file.
  std::string name;
  try {
    TBox& record = manager_->AddBox(type);
    name = record.BoxName;
    processor->SavePreset(record.SettingFile);
  } catch (const TError& error) {
    if (!name.empty()) manager_->RemoveBox(name);
    Warn(QStringLiteral("The new Vessa was not added: ") + FromError(error));
    return nullptr;
  }
  // Only what came out of the dialog becomes the new default, not a processor handed in. A failure
  // here warns but keeps the box, whose own file is already written.
  if (edited && type != TBoxType::CustomBox) {
    try {
      processor->SavePreset(manager_->SettingsFolder() / DefaultFileName(type).toStdString());
    } catch (const TError& error) {
      Warn(QStringLiteral("The defaults for the next new Vessa were not saved: ") +
           FromError(error));
    }
  }
  // Asked for before the window exists, so the new box cannot count towards its own position.
  const int bottom = hooks_.NextDockPos();
  TAddedBox* box = CreateBoxWindow(QString::fromStdString(name), type);
  box->InitDropTarget(QString::fromStdString(manager_->FindBox(name)->SettingFile.string()));
  box->show();
  box->move(0, bottom);
  hooks_.RestackBoxes();
  SaveBoxes();
  return box;
}

void TBoxList::OpenBoxSettings(TPicBoxWindow& window) {
  auto* box = qobject_cast<TAddedBox*>(&window);
  if (!box || !manager_) return;
  const std::filesystem::path file = ToPath(box->SettingFile);
  TProcessor processor;
  try {
    processor.LoadPreset(file);
  } catch (const TError& error) {
    // Saving over a file that could not be read would lose it.
    return Warn(FromError(error));
  }
  TfmProcessor editor(&panel_);
  editor.SetMode(SettingsMode(box->BoxType));
  editor.setWindowTitle(SettingsCaption(box->BoxType));
  editor.SetProcessor(&processor);
  const bool accepted = hooks_.ShowModalDialog(editor) == QDialog::Accepted;
  editor.SetProcessor(nullptr);
  if (!accepted) return;
  try {
    processor.SavePreset(file);
  } catch (const TError& error) {
    return Warn(QStringLiteral("The settings were not saved: ") + FromError(error));
  }
  if (box->BoxType == TBoxType::CustomBox) ShowCustomName(*box);
}

void TBoxList::RemoveBoxWindow(TAddedBox& box) {
  const std::string name = box.objectName().toStdString();
  // The window goes first: a batch still running on it is cancelled and waited for.
  delete &box;
  if (manager_) manager_->RemoveBox(name);
  hooks_.RestackBoxes();
  SaveBoxes();
}

void TBoxList::ClearBoxes() {
  QMessageBox question(QMessageBox::Warning, QStringLiteral("Warning"), ClearQuestion,
                       QMessageBox::Yes | QMessageBox::No);
  question.setObjectName("msgClearVessas");
  question.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (question.exec() != QMessageBox::Yes) return;
  // BoxWindows returns a separate list, so deleting boxes does not disturb the loop. Restacking
  // and saving wait until the loop is done and run once.
  for (TAddedBox* box : BoxWindows()) {
    const std::string name = box->objectName().toStdString();
    delete box;
    if (manager_) manager_->RemoveBox(name);
  }
  hooks_.RestackBoxes();
  SaveBoxes();
}

void TBoxList::ShowBoxPopup(TAddedBox& box, const QPoint& at) {
  // popup returns at once, so the box is remembered for the later click. The QPointer turns null
  // if the box is destroyed while the menu is open, and the click handlers then do nothing.
  popupBox_ = &box;
  BoxPopup_.popup(box.mapToGlobal(at));
}

void TBoxList::Setting1Click() {
  if (popupBox_) OpenBoxSettings(*popupBox_);
}

void TBoxList::Remove1Click() {
  if (popupBox_) RemoveBoxWindow(*popupBox_);
}

}  // namespace tw
