#pragma once
// The skins' Qt style sheets: a shared base that sets the panel's shapes, followed by the
// theme's own colours (skins/<theme>.qss). The themes are "Default", "Aluminum", "Athen",
// "Nexos3", "Xito", "Tristan2" and "Office2003"; ThemeForSkin (uSettings.h) maps the
// menu captions onto them.
#include <QString>

namespace tw {

// The full style sheet of a theme (exact name); empty when there is no such theme.
QString SkinStyleSheet(const QString& themeName);

}  // namespace tw
