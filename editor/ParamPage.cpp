/*
 * Carries values between the controls of one procedure's page and that procedure's parameters.
 * Each binder wraps a control in a load and a store function, and all of them end in BindCustom,
 * which appends the pair to bindings_. LoadParams and StoreParams find the procedure by name and
 * walk that list in binding order, so a control bound after a load stays unfilled until the next
 * one. The functions hold the key by reference and the control by plain pointer, so both must live
 * as long as the page is loaded or stored.
 */
#include "editor/ParamPage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <stdexcept>

#include "widgets/ColorSwatch.h"

namespace tw {

namespace {

QString QStr(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Runs in the constructor's initializer list, so an unknown name throws before the page exists and
// procIndex_ is valid in every built page.
int EffectIndex(std::string_view procName) {
  for (std::size_t i = 0; i < Effects.size(); ++i)
    if (Effects[i].Name == procName) return static_cast<int>(i);
  throw std::logic_error("no procedure " + std::string(procName));
}

}  // namespace

int ChoiceIndexOf(const TParamKey& key, const TEffParams& params) {
  // An Int key is read and printed again before the search, so the match depends on the number and
  // not on how its text was spelled.
  return key.ChoiceIndex(key.Type == TParamType::Int
                             ? std::to_string(key.ReadInt(params, TReader::Editor))
                             : key.ReadText(params, TReader::Editor));
}

QString WithMnemonic(QString caption, QChar letter) {
  // The search is case-sensitive: "Resize" with 'z' gives "Resi&ze", while with 'Z' it comes back
  // unmarked.
  const qsizetype at = caption.indexOf(letter);
  if (at >= 0) caption.insert(at, u'&');
  return caption;
}

QString ChoiceCaption(const TParamKey& key, std::size_t index) {
  return QStr(key.Choices[index].Caption);
}

// caption_ is looked up through procIndex_, so procIndex_ must stay declared before it in the
// class.
TParamPage::TParamPage(std::string_view procName, const QString& objectName, QWidget* parent)
    : QWidget(parent),
      procIndex_(EffectIndex(procName)),
      caption_(QStr(Effects[static_cast<std::size_t>(procIndex_)].Caption)),
      content_(new QWidget(this)),
      useBox_(new QCheckBox(this)) {
  setObjectName(objectName);
  useBox_->setObjectName(QStringLiteral("cbUse%1").arg(objectName));
  useBox_->setProperty("Tag", 999);
  useBox_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
  // A new page starts switched off, with the use box unchecked to match.
  SetProcEnabled(false);
}

void TParamPage::SetProcEnabled(bool enabled) {
  // Qt passes the enabled state down to child widgets, so only controls placed inside Content()
  // follow the procedure.
  content_->setEnabled(enabled);
  useBox_->setChecked(enabled);
}

void TParamPage::LoadParams(const TImageProcs& procs) {
  const TEffParams& params = procs.FindByName(ProcName())->Params;
  for (const TBinding& binding : bindings_) binding.Load(params);
  // Runs after the whole loop, so the callback may combine several controls.
  if (loaded_) loaded_();
}

void TParamPage::StoreParams(TImageProcs& procs) const {
  TEffParams& params = procs.FindByName(ProcName())->Params;
  for (const TBinding& binding : bindings_) binding.Store(params);
}

std::vector<std::string> TParamPage::BoundKeys() const {
  std::vector<std::string> keys;
  for (const TBinding& binding : bindings_) keys.push_back(binding.Key);
  return keys;
}

void TParamPage::BindCustom(const TParamKey& key, std::function<void(const TEffParams&)> load,
                            std::function<void(TEffParams&)> store) {
  bindings_.push_back({std::string(key.Name), std::move(load), std::move(store)});
}

void TParamPage::BindNumber(const TParamKey& key, std::function<int()> get,
                            std::function<void(int)> set) {
  BindCustom(
      key, [&key, set](const TEffParams& params) { set(key.ReadInt(params, TReader::Editor)); },
      [&key, get](TEffParams& params) { key.WriteInt(params, get()); });
}

void TParamPage::BindNumber(const TParamKey& key, QSpinBox* spin) {
  // A spin box clamps what it is given: with a range of 0 to 100, a stored 150 shows as 100, and
  // the next store writes 100.
  spin->setRange(key.EditorRange.Min, key.EditorRange.Max);
  BindNumber(
      key, [spin] { return spin->value(); }, [spin](int value) { spin->setValue(value); });
}

// The slider's range is left as the caller set it; setValue clamps to that range.
void TParamPage::BindNumber(const TParamKey& key, QSlider* slider) {
  BindNumber(
      key, [slider] { return slider->value(); }, [slider](int value) { slider->setValue(value); });
}

void TParamPage::BindColor(const TParamKey& key, TColorSwatch* swatch) {
  BindNumber(
      key, [swatch] { return swatch->Color(); }, [swatch](int value) { swatch->SetColor(value); });
}

void TParamPage::BindFlag(const TParamKey& key, QAbstractButton* button) {
  BindCustom(
      key,
      [&key, button](const TEffParams& params) {
        button->setChecked(key.ReadBool(params, TReader::Editor));
      },
      [&key, button](TEffParams& params) { key.WriteBool(params, button->isChecked()); });
}

void TParamPage::BindText(const TParamKey& key, QLineEdit* edit) {
  BindCustom(
      key,
      [&key, edit](const TEffParams& params) {
        edit->setText(QString::fromStdString(key.ReadText(params, TReader::Editor)));
      },
      [&key, edit](TEffParams& params) { key.WriteText(params, edit->text().toStdString()); });
}

void TParamPage::BindChoiceList(const TParamKey& key, QComboBox* list) {
  // Items are appended and later addressed by choice index, so the list must be empty when it is
  // bound.
  for (std::size_t i = 0; i < key.Choices.size(); ++i) list->addItem(ChoiceCaption(key, i));
  BindCustom(
      key,
      [&key, list](const TEffParams& params) { list->setCurrentIndex(ChoiceIndexOf(key, params)); },
      [&key, list](TEffParams& params) {
        // Without a selection the index is -1 and the key is left alone, so a value outside the
        // choices survives a load followed by a store.
        const int index = list->currentIndex();
        if (index >= 0) key.WriteText(params, key.Choices[std::size_t(index)].Value);
      });
}

void TParamPage::BindChoiceButtons(const TParamKey& key, std::vector<QRadioButton*> buttons,
                                   QRadioButton* otherButton) {
  BindCustom(
      key,
      [&key, buttons, otherButton](const TEffParams& params) {
        // The index addresses buttons directly, so there must be a button for each choice, in the
        // same order.
        const int index = ChoiceIndexOf(key, params);
        QRadioButton* selected = index >= 0 ? buttons[std::size_t(index)] : otherButton;
        // Exclusive buttons cannot all be cleared: lift the rule meanwhile.
        QButtonGroup* group = buttons.front()->group();
        if (group) group->setExclusive(false);
        // With selected null this clears every button. otherButton takes effect only if it is one
        // of buttons, since no other button is touched here.
        for (QRadioButton* button : buttons) button->setChecked(button == selected);
        if (group) group->setExclusive(true);
      },
      [&key, buttons](TEffParams& params) {
        for (std::size_t i = 0; i < buttons.size(); ++i)
          if (buttons[i]->isChecked()) key.WriteText(params, key.Choices[i].Value);
      });
}

}  // namespace tw
