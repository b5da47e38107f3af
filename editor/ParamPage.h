#pragma once
// One parameter page of the "Image Processor" page: the controls of one procedure, each
// bound to one of its parameter keys. Loading reads every key into its control (the
// key's editor default when missing); storing writes the keys in the order they were
// bound. The hidden use box mirrors the procedure's Enabled.
#include <QCheckBox>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/ParamKeys.h"
#include "engine/Processor.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QDoubleSpinBox;

namespace tw {

class TColorSwatch;

class TParamPage : public QWidget {
  Q_OBJECT

 public:
  // procName: one of the ten procedure names of the effects table.
  TParamPage(std::string_view procName, const QString& objectName, QWidget* parent = nullptr);

  int ProcIndex() const { return procIndex_; }
  std::string_view ProcName() const { return Effects[static_cast<std::size_t>(procIndex_)].Name; }
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption) { caption_ = caption; }

  // Holds every control of the page; switched on and off with the procedure.
  QWidget* Content() const { return content_; }
  QCheckBox* UseBox() const { return useBox_; }
  // Enables or disables every control of the page and sets the use box.
  void SetProcEnabled(bool enabled);

  void LoadParams(const TImageProcs& procs);
  void StoreParams(TImageProcs& procs) const;
  // The keys the page writes, in storing order.
  std::vector<std::string> BoundKeys() const;

  // Binders: number (SetParamFloat / GetParamInt), flag, text, colour.
  void BindNumber(const TParamKey& key, std::function<int()> get, std::function<void(int)> set);
  void BindNumber(const TParamKey& key, QSpinBox* spin);
  void BindNumber(const TParamKey& key, QSlider* slider);
  void BindFlag(const TParamKey& key, QAbstractButton* button);
  void BindText(const TParamKey& key, QLineEdit* edit);
  void BindColor(const TParamKey& key, TColorSwatch* swatch);
  // The selected index as decimal text.
  void BindIndexText(const TParamKey& key, QComboBox* list);
  // The item shown; a text matching no item leaves the list without a selection, and
  // nothing is written then.
  void BindItemText(const TParamKey& key, QComboBox* list);
  // The text of the selected button; nothing is written when none is selected. Loading
  // selects the button of the text, or otherButton (none when null) for any other text.
  void BindChoice(const TParamKey& key, std::vector<std::pair<QRadioButton*, QString>> buttons,
                  QRadioButton* otherButton = nullptr);
  // A key whose control is not a plain one.
  void BindCustom(const TParamKey& key, std::function<void(const TImageProcs&)> load,
                  std::function<void(TImageProcs&)> store);
  // Runs after every load, when all keys are in their controls.
  void OnLoaded(std::function<void()> loaded) { loaded_ = std::move(loaded); }

 private:
  struct TBinding {
    std::string Key;
    std::function<void(const TImageProcs&)> Load;
    std::function<void(TImageProcs&)> Store;
  };

  int procIndex_;
  QString caption_;
  QWidget* content_;
  QCheckBox* useBox_;
  std::vector<TBinding> bindings_;
  std::function<void()> loaded_;
};

}  // namespace tw
