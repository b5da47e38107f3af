#include "panel/uSkins.h"

#include <QFile>
#include <array>
#include <utility>

namespace tw {
namespace {

// Menu captions whose style sheet carries another name.
constexpr std::array<std::pair<const char*, const char*>, 2> RenamedSkins{{
    {"MacOS", "Nexos3"},
    {"Tristan", "Tristan2"},
}};

QString ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

const QStringList& SkinCaptions() {
  static const QStringList captions{"Default", "Aluminum", "Athen",    "MacOS",
                                    "Xito",    "Tristan",  "Office2003"};
  return captions;
}

QString SkinThemeName(const QString& caption) {
  for (const auto& [shown, theme] : RenamedSkins)
    if (caption.compare(QLatin1String(shown), Qt::CaseInsensitive) == 0) return theme;
  return caption;
}

QString CurrentSkinName(const QString& themeName) {
  for (const auto& [shown, theme] : RenamedSkins)
    if (themeName.compare(QLatin1String(theme), Qt::CaseInsensitive) == 0) return shown;
  return themeName;
}

QString SkinStyleSheet(const QString& themeName) {
  if (themeName.isEmpty() || themeName.contains('/')) return {};
  const QString own = ReadResource(":/skins/" + themeName + ".qss");
  if (own.isEmpty()) return {};
  return ReadResource(":/skins/base.qss") + '\n' + own;
}

}  // namespace tw
