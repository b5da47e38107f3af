/*
 * Builds a theme's style sheet from resources, base first, so that the theme's rules win over base
 * rules of equal specificity.
 */
#include "panel/uSkins.h"

#include <QFile>

namespace tw {
namespace {

QString ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

QString SkinStyleSheet(const QString& themeName) {
  // A slash could lead out of the skins folder, and "base" is the shared part, not a theme.
  if (themeName.isEmpty() || themeName.contains('/') || themeName == "base") return {};
  const QString own = ReadResource(":/skins/" + themeName + ".qss");
  if (own.isEmpty()) return {};
  return ReadResource(":/skins/base.qss") + '\n' + own;
}

}  // namespace tw
