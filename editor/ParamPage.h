#pragma once
// One parameter page of the "Image Processor" page: the controls of one procedure, each
// bound to one key of the procedure's section of the parameter table. Loading reads every
// key into its control (the key's editor default when missing); storing writes the keys
// in the order they were bound, which is the table's order. The hidden use box mirrors
// the procedure's Enabled.
#include <QCheckBox>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/ParamTable.h"
#include "engine/Processor.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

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

  // Binders. Numbers (colours too) as decimal text, flags "True"/"False", text as it is.
  void BindNumber(const TParamKey& key, std::function<int()> get, std::function<void(int)> set);
  void BindNumber(const TParamKey& key, QSpinBox* spin);  // also takes the key's range
  void BindNumber(const TParamKey& key, QSlider* slider);
  void BindFlag(const TParamKey& key, QAbstractButton* button);
  void BindText(const TParamKey& key, QLineEdit* edit);
  void BindColor(const TParamKey& key, TColorSwatch* swatch);
  // A list filled with the captions of the key's choices. A value of none of them leaves
  // the list without a selection, and nothing is written then.
  void BindChoiceList(const TParamKey& key, QComboBox* list);
  // Radio buttons for the key's choices, in their order; nothing is written when none is
  // selected. Loading selects the button of the value, or otherButton (none when null)
  // for any other value.
  void BindChoiceButtons(const TParamKey& key, std::vector<QRadioButton*> buttons,
                         QRadioButton* otherButton = nullptr);
  // A key whose control is not a plain one; the functions get the procedure's parameters.
  void BindCustom(const TParamKey& key, std::function<void(const TEffParams&)> load,
                  std::function<void(TEffParams&)> store);
  // Runs after every load, when all keys are in their controls.
  void OnLoaded(std::function<void()> loaded) { loaded_ = std::move(loaded); }

 private:
  struct TBinding {
    std::string Key;
    std::function<void(const TEffParams&)> Load;
    std::function<void(TEffParams&)> Store;
  };

  int procIndex_;
  QString caption_;
  QWidget* content_;
  QCheckBox* useBox_;
  std::vector<TBinding> bindings_;
  std::function<void()> loaded_;
};

// The index among the key's choices of the value params hold (a number read as a number),
// or -1.
int ChoiceIndexOf(const TParamKey& key, const TEffParams& params);

// A caption with the mnemonic marker before the first occurrence of letter.
QString WithMnemonic(QString caption, QChar letter);
// The caption of a choice of a key, as the editor shows it.
QString ChoiceCaption(const TParamKey& key, std::size_t index);

}  // namespace tw
