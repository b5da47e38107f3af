/*
 * Translates between menu captions, stored skin names and themes, and joins a theme's style sheet
 * from resources. A stored name goes through SkinCaptionFor, ThemeForSkin and SkinStyleSheet in
 * turn.
 */
#include "panel/Skins.h"

#include <QFile>
#include <array>
#include <utility>

namespace tw {
namespace {

// Menu captions whose theme carries another name.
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
  static const QStringList captions{"Default", "Aluminum", "Athen",     "MacOS",
                                    "Xito",    "Tristan",  "Office2003"};
  return captions;
}

// "macos" gives "Nexos3", but "xito" comes back in its own letter case, which the exact resource
// name would not match; SkinCaptionFor restores the case.
QString ThemeForSkin(const QString& caption) {
  for (const auto& [shown, theme] : RenamedSkins)
    if (caption.compare(QLatin1String(shown), Qt::CaseInsensitive) == 0) return theme;
  return caption;
}

QString CurrentSkinName(const QString& theme) {
  for (const auto& [shown, themeName] : RenamedSkins)
    if (theme.compare(QLatin1String(themeName), Qt::CaseInsensitive) == 0) return shown;
  return theme;
}

QString SkinCaptionFor(const QString& storedSkin) {
  for (const QString& caption : SkinCaptions())
    if (caption.compare(storedSkin, Qt::CaseInsensitive) == 0) return caption;
  return {};
}

QString SkinStyleSheet(const QString& theme) {
  // "base" has a resource too but is only the shared part, and a slash would reach into other
  // resource folders.
  if (theme.isEmpty() || theme.contains('/') || theme == "base") return {};
  const QString own = ReadResource(":/skins/" + theme + ".qss");
  if (own.isEmpty()) return {};
  // The theme follows the base because, between equally specific rules, the later one wins.
  return ReadResource(":/skins/base.qss") + '\n' + own;
}

}  // namespace tw
