#pragma once
// The application settings: "Tarnwell.ini" in the data folder, section "Window". Every
// read and every write goes to the file at once (no cache); a missing file gives every
// default and is created by the first write. Booleans are written "1"/"0" and read as
// integers, any value other than 0 meaning true. GUI thread only.
//
// | key                    | type    | default                                          |
// | "AlwaysOnTop"          | boolean | true                                             |
// | "AutoHide"             | boolean | true                                             |
// | "AutoResize"           | boolean | true                                             |
// | "BalloonHint"          | boolean | true                                             |
// | "FirstTime"            | boolean | true                                             |
// | "Height"               | integer | 300                                              |
// | "Left"                 | integer | -100 (the right-hand default, see PlacePanel)    |
// | "MinimizeNotification" | boolean | true                                             |
// | "Opacity"              | integer | 100 (percent)                                    |
// | "Skin"                 | text    | "Athen" (a Skin menu caption, see Skins.h)       |
// | "Top"                  | integer | the work area's bottom at the time of reading - 300 |
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "widgets/DontAskAgain.h"

class QWidget;

namespace tw {

class TSettings {
 public:
  // workAreaBottom gives the current bottom of the work area (its top plus its height),
  // read for the default of "Top";
  // without it the primary screen's available height is used.
  explicit TSettings(std::filesystem::path file, std::function<int()> workAreaBottom = {});

  const std::filesystem::path& FileName() const { return file_; }

  bool AlwaysOnTop() const;
  void SetAlwaysOnTop(bool value);
  bool AutoHide() const;
  void SetAutoHide(bool value);
  bool AutoResize() const;
  void SetAutoResize(bool value);
  bool BalloonHint() const;
  void SetBalloonHint(bool value);
  bool FirstTime() const;
  void SetFirstTime(bool value);
  bool MinimizeNotification() const;
  void SetMinimizeNotification(bool value);

  int Height() const;
  void SetHeight(int value);
  int Left() const;
  void SetLeft(int value);
  int Opacity() const;
  void SetOpacity(int value);
  int Top() const;
  void SetTop(int value);

  QString Skin() const;
  void SetSkin(const QString& value);

  // The autostart entry (platform/RunOnStartup.h). A write that fails changes nothing
  // and shows nothing; read the state back to learn the outcome.
  bool RunOnStartup() const;
  void SetRunOnStartup(bool value);

 private:
  std::filesystem::path file_;
  std::function<int()> workAreaBottom_;
};

// The Opacity items carry tags 10 ("100%") down to 2 ("20%").
inline constexpr std::array<int, 9> kOpacityTags{10, 9, 8, 7, 6, 5, 4, 3, 2};
// The tag selected by a stored "Opacity": the one equal to Opacity / 10 (integer
// division), none when no item has that tag (0, 150, ...).
std::optional<int> OpacityTagFor(int opacity);
// The blend value of a tag: tag * 255 / 10 rounded to nearest, halves to even
// (10 -> 255, 9 -> 230, 5 -> 128, 7 -> 178, 2 -> 51).
int OpacityBlendValue(int tag);
// The window opacity (0..1) of a tag, for QWidget::setWindowOpacity.
double OpacityLevel(int tag);

// The maker's web site, opened by "Visit Our Website...", the panel's bottom label and
// the about box.
inline const QString kWebSiteAddress = QStringLiteral("https://www.hollyfern.example/tarnwell/");

// The program's one settings object over DataFolder() / "Tarnwell.ini", created at the
// first call.
TSettings& Settings();
// The program's don't-ask-again store over DataFolder() / "DontAskAgain.ini".
TDontAskAgain& DontAskAgain();

// The start-up steps before the panel exists: creates the data, "Settings" and "Temp"
// folders (throws TError with a clear message when one cannot be created) and the
// settings and don't-ask-again objects.
void StartSettings();

}  // namespace tw
