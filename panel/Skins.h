#pragma once
// The seven skins of the View menu. A skin is a Qt style sheet: a shared base that sets
// the panel's shapes, followed by the theme's own colours (skins/<theme>.qss). Two menu
// captions differ from the theme they select: "MacOS" selects "Nexos3" and "Tristan"
// selects "Tristan2"; the settings store the captions.
#include <QString>
#include <QStringList>

namespace tw {

// Captions of the Skin items, in menu order.
const QStringList& SkinCaptions();

// The theme a caption selects (letter case ignored); other captions are their own theme.
QString ThemeForSkin(const QString& caption);
// The caption stored for a theme: the reverse of ThemeForSkin.
QString CurrentSkinName(const QString& theme);
// The menu caption a stored skin names (letter case ignored); empty when none does, and
// then no theme is selected.
QString SkinCaptionFor(const QString& storedSkin);

// The full style sheet of a theme (exact name); empty when there is no such theme.
QString SkinStyleSheet(const QString& theme);

}  // namespace tw
