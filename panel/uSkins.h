#pragma once
// The seven skins of the View menu. A skin is a Qt style sheet: a shared base that sets
// the panel's shapes, followed by the skin's own colours. Two menu captions differ from
// the names of the style sheets they select: "MacOS" selects "Nexos3" and "Tristan"
// selects "Tristan2"; the names stored in the settings are the captions.
#include <QString>
#include <QStringList>

namespace tw {

// Captions of the Skin items, in menu order.
const QStringList& SkinCaptions();

// The style sheet name a caption selects (letter case ignored); other captions unchanged.
QString SkinThemeName(const QString& caption);
// The caption stored for a style sheet name: the reverse of SkinThemeName.
QString CurrentSkinName(const QString& themeName);

// The full style sheet of a theme; empty when there is no such theme.
QString SkinStyleSheet(const QString& themeName);

}  // namespace tw
