#pragma once
// The help pages: one HTML page per help context under docs/help/, opened in the default
// browser. Contexts: 10 the panel, 20 getting started, 110 the red-eye fixer, 120 the
// processor editor, 130 the settings of a built-in box; others open the contents page.
#include <QString>

class QWidget;

namespace tw {

inline constexpr int HelpContextPanel = 10;
inline constexpr int HelpContextGettingStarted = 20;
inline constexpr int HelpContextRedEyeFixer = 110;
inline constexpr int HelpContextProcessor = 120;
inline constexpr int HelpContextBoxType = 130;

// The page of a context, searched beside the program (help/), in the installed data
// folder (../share/tarnwell/help/) and in the source tree; empty when none is found.
QString HelpPagePath(int context);

// Opens the page of a context in the default browser. When the page is missing, or no
// browser can be started (also when the desktop's opener reports that a moment later), a
// message box over parent says so and gives the page's path to open by hand.
void ShowHelp(int context, QWidget* parent);

// Opens a web address in the default browser; when no browser can be started, a message
// box over parent gives the address.
void OpenWebAddress(const QString& address, QWidget* parent);

}  // namespace tw
