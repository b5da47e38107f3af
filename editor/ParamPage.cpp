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

std::string Str(const QString& text) {
  return text.toStdString();
}
QString QStr(const std::string& text) {
  return QString::fromStdString(text);
}

int EffectIndex(std::string_view procName) {
  for (std::size_t i = 0; i < Effects.size(); ++i)
    if (Effects[i].Name == procName) return static_cast<int>(i);
  throw std::logic_error("no procedure " + std::string(procName));
}

}  // namespace

TParamPage::TParamPage(std::string_view procName, const QString& objectName, QWidget* parent)
    : QWidget(parent),
      procIndex_(EffectIndex(procName)),
      caption_(QString::fromUtf8(
          Effects[static_cast<std::size_t>(procIndex_)].Caption.data(),
          qsizetype(Effects[static_cast<std::size_t>(procIndex_)].Caption.size()))),
      content_(new QWidget(this)),
      useBox_(new QCheckBox(this)) {
  setObjectName(objectName);
  useBox_->setObjectName(QStringLiteral("cbUse%1").arg(objectName));
  useBox_->setProperty("Tag", 999);
  useBox_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
  SetProcEnabled(false);
}

void TParamPage::SetProcEnabled(bool enabled) {
  content_->setEnabled(enabled);
  useBox_->setChecked(enabled);
}

void TParamPage::LoadParams(const TImageProcs& procs) {
  for (const TBinding& binding : bindings_) binding.Load(procs);
  if (loaded_) loaded_();
}

void TParamPage::StoreParams(TImageProcs& procs) const {
  for (const TBinding& binding : bindings_) binding.Store(procs);
}

std::vector<std::string> TParamPage::BoundKeys() const {
  std::vector<std::string> keys;
  for (const TBinding& binding : bindings_) keys.push_back(binding.Key);
  return keys;
}

void TParamPage::BindCustom(const TParamKey& key, std::function<void(const TImageProcs&)> load,
                            std::function<void(TImageProcs&)> store) {
  bindings_.push_back({std::string(key.Key), std::move(load), std::move(store)});
}

void TParamPage::BindNumber(const TParamKey& key, std::function<int()> get,
                            std::function<void(int)> set) {
  BindCustom(
      key,
      [=](const TImageProcs& procs) {
        set(procs.GetParamInt(key.Proc, key.Key, key.IntDefault()));
      },
      [=](TImageProcs& procs) { procs.SetParamFloat(key.Proc, key.Key, get()); });
}

void TParamPage::BindNumber(const TParamKey& key, QSpinBox* spin) {
  BindNumber(
      key, [spin] { return spin->value(); }, [spin](int value) { spin->setValue(value); });
}

void TParamPage::BindNumber(const TParamKey& key, QSlider* slider) {
  BindNumber(
      key, [slider] { return slider->value(); }, [slider](int value) { slider->setValue(value); });
}

void TParamPage::BindFlag(const TParamKey& key, QAbstractButton* button) {
  BindCustom(
      key,
      [=](const TImageProcs& procs) {
        button->setChecked(procs.GetParamBool(key.Proc, key.Key, key.BoolDefault()));
      },
      [=](TImageProcs& procs) { procs.SetParamBool(key.Proc, key.Key, button->isChecked()); });
}

void TParamPage::BindText(const TParamKey& key, QLineEdit* edit) {
  BindCustom(
      key,
      [=](const TImageProcs& procs) {
        edit->setText(QStr(procs.GetParamStr(key.Proc, key.Key, key.Default)));
      },
      [=](TImageProcs& procs) { procs.SetParamStr(key.Proc, key.Key, Str(edit->text())); });
}

void TParamPage::BindColor(const TParamKey& key, TColorSwatch* swatch) {
  BindNumber(
      key, [swatch] { return swatch->Color(); }, [swatch](int value) { swatch->SetColor(value); });
}

void TParamPage::BindIndexText(const TParamKey& key, QComboBox* list) {
  BindCustom(
      key,
      [=](const TImageProcs& procs) {
        const int index = procs.GetParamInt(key.Proc, key.Key, key.IntDefault());
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : key.IntDefault());
      },
      [=](TImageProcs& procs) {
        procs.SetParamStr(key.Proc, key.Key, std::to_string(list->currentIndex()));
      });
}

void TParamPage::BindItemText(const TParamKey& key, QComboBox* list) {
  BindCustom(
      key,
      [=](const TImageProcs& procs) {
        list->setCurrentIndex(
            list->findText(QStr(procs.GetParamStr(key.Proc, key.Key, key.Default)),
                           Qt::MatchFixedString | Qt::MatchCaseSensitive));
      },
      [=](TImageProcs& procs) {
        if (list->currentIndex() >= 0)
          procs.SetParamStr(key.Proc, key.Key, Str(list->currentText()));
      });
}

void TParamPage::BindChoice(const TParamKey& key,
                            std::vector<std::pair<QRadioButton*, QString>> buttons,
                            QRadioButton* otherButton) {
  BindCustom(
      key,
      [=](const TImageProcs& procs) {
        const QString value = QStr(procs.GetParamStr(key.Proc, key.Key, key.Default));
        QRadioButton* selected = otherButton;
        for (const auto& [button, text] : buttons)
          if (text == value) selected = button;
        // Exclusive buttons cannot all be cleared: lift the rule meanwhile.
        QButtonGroup* group = buttons.front().first->group();
        if (group) group->setExclusive(false);
        for (const auto& entry : buttons) entry.first->setChecked(entry.first == selected);
        if (group) group->setExclusive(true);
      },
      [=](TImageProcs& procs) {
        for (const auto& [button, text] : buttons)
          if (button->isChecked()) procs.SetParamStr(key.Proc, key.Key, Str(text));
      });
}

}  // namespace tw
