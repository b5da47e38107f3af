#pragma once
// The panel's added boxes: their windows in the box column, made from the box manager's
// records. Restores them at start (in their stored order, the quick box first), stores
// their order and quick values, makes new ones through the processor editor (or from a
// processor the custom target ran), opens their settings, removes one (a batch running
// on it is cancelled and waited for first) or clears them all after a warning. The
// right-click menu of every added box is BoxPopup: "Settings...", "Remove".
//
// The default files "resize.def", "rgb.def", "hsl.def" and "bc.def" in the settings
// folder hold what the last new box of their type was given and pre-fill the editor for
// the next. Failures to read or write are reported in message boxes; nothing is half
// made. GUI thread only.
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "panel/AddedBox.h"
#include "panel/BoxManager.h"

class QDialog;

namespace tw {

class TBoxDispatch;
class TProcessor;

class TBoxList : public QObject {
  Q_OBJECT

 public:
  // What the list needs of the panel: the column layout and its modal dialogs.
  struct TPanelHooks {
    std::function<void()> RestackBoxes;
    std::function<int()> NextDockPos;
    std::function<int(QDialog&)> ShowModalDialog;
  };
  // dock is the column the windows stand in, panel the parent of the dialogs.
  TBoxList(QWidget& panel, QWidget& dock, TBoxDispatch& dispatch, TPanelHooks hooks);
  ~TBoxList() override;

  // False when "box.dat" could not be opened: the list then stays as it is on disk and no
  // box can be added (the reason was reported).
  bool IsOpen() const { return manager_ != nullptr; }
  TBoxManager* Manager() const { return manager_.get(); }

  // Builds the windows of the stored list; records that were left out are reported in a
  // message box that does not wait (LoadProblems keeps the lines).
  void LoadBoxes();
  // Stores every visible box's position and quick values, then the list.
  void SaveBoxes();
  // Without a processor: the editor for a new box of the type, pre-filled from the
  // type's default file; none when it was cancelled (nothing is added). With one: a
  // box holding a copy of it. The new box goes to the bottom of the column.
  TAddedBox* NewBox(TBoxType type, const TProcessor* processor = nullptr);
  // The editor over the box's settings file; OK saves it (a custom box's name label
  // then shows the new description).
  void OpenBoxSettings(TPicBoxWindow& box);
  void RemoveBoxWindow(TAddedBox& box);
  // "Clear Vessas": asks first; Yes removes every added box.
  void ClearBoxes();

  TAddedBox* CreateBoxWindow(const QString& name, TBoxType type);
  QList<TAddedBox*> BoxWindows() const;
  QMenu& BoxPopup() { return BoxPopup_; }
  const QStringList& LoadProblems() const { return loadProblems_; }

  // The editor's caption and the default file of a box type ("" for a custom box).
  static QString SettingsCaption(TBoxType type);
  static QString DefaultFileName(TBoxType type);

 private:
  void Setting1Click();
  void Remove1Click();
  void ShowBoxPopup(TAddedBox& box, const QPoint& at);
  std::unique_ptr<TProcessor> RunNewBoxEditor(TBoxType type);
  void Warn(const QString& text);
  // Stores positions, quick values and the list; the lines of what failed.
  QStringList StoreBoxes();

  QWidget& panel_;
  QWidget& dock_;
  TBoxDispatch& dispatch_;
  TPanelHooks hooks_;
  std::unique_ptr<TBoxManager> manager_;
  QMenu BoxPopup_;
  QPointer<TAddedBox> popupBox_;  // the box whose right-click opened BoxPopup
  QStringList loadProblems_;
};

}  // namespace tw
