/*
 * Reads and writes the panel's settings in an ini file and turns the stored opacity into a window
 * opacity. The boolean and integer accessors go through the Read and Write overloads, which the
 * type of the key constant selects. Run on startup is kept apart, in the autostart entry. The
 * settings object and the don't-ask-again store are built on first use, and StartSettings makes
 * the folders before it builds them.
 */
#include "panel/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "platform/AppFolders.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/RunOnStartup.h"
#include "widgets/WindowPlacement.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "Window";

// The keys with fixed defaults; "Top" defaults to 300 above the work area's bottom.
struct TBoolKey {
  const char* Name;
  bool Default;
};
// A type of its own, so that overload resolution picks the integer functions; a key constant
// cannot be read as one type and written as another.
struct TIntKey {
  const char* Name;
  int Default;
};
constexpr TBoolKey kAlwaysOnTop{"AlwaysOnTop", true};
constexpr TBoolKey kAutoHide{"AutoHide", true};
constexpr TBoolKey kAutoResize{"AutoResize", true};
constexpr TBoolKey kBalloonHint{"BalloonHint", true};
constexpr TBoolKey kFirstTime{"FirstTime", true};
constexpr TBoolKey kMinimizeNotification{"MinimizeNotification", true};
constexpr TIntKey kHeight{"Height", 300};
constexpr TIntKey kLeft{"Left", kDefaultLeft};
constexpr TIntKey kOpacity{"Opacity", 100};
// Has no TIntKey constant, because its default is known only at the time of reading.
constexpr const char* kTopName = "Top";
constexpr int kTopFromBottom = 300;
constexpr const char* kSkinName = "Skin";
constexpr const char* kDefaultSkin = "Athen";

// A fresh file object per access: reads see the file as it is now.
bool Read(const fs::path& file, const TBoolKey& key) {
  return TIniFile(file).ReadBool(kSection, key.Name, key.Default);
}
void Write(const fs::path& file, const TBoolKey& key, bool value) {
  TIniFile(file).WriteBool(kSection, key.Name, value);
}
int Read(const fs::path& file, const TIntKey& key) {
  return TIniFile(file).ReadInteger(kSection, key.Name, key.Default);
}
void Write(const fs::path& file, const TIntKey& key, int value) {
  TIniFile(file).WriteInteger(kSection, key.Name, value);
}

// Adds top and height because QRect::bottom() is one less: a work area from 30 with height 1050
// ends at 1080. Without a screen the result is 0, which makes the default "Top" -300.
int PrimaryWorkAreaBottom() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const QRect work = screen->availableGeometry();
  return work.y() + work.height();
}

}  // namespace

TSettings::TSettings(fs::path file, std::function<int()> workAreaBottom)
    : file_(std::move(file)), workAreaBottom_(std::move(workAreaBottom)) {
  // Calling an empty std::function throws, so the fallback is set here and Top() can call it
  // without a test.
  if (!workAreaBottom_) workAreaBottom_ = PrimaryWorkAreaBottom;
}

bool TSettings::AlwaysOnTop() const {
  return Read(file_, kAlwaysOnTop);
}
void TSettings::SetAlwaysOnTop(bool value) {
  Write(file_, kAlwaysOnTop, value);
}
bool TSettings::AutoHide() const {
  return Read(file_, kAutoHide);
}
void TSettings::SetAutoHide(bool value) {
  Write(file_, kAutoHide, value);
}
bool TSettings::AutoResize() const {
  return Read(file_, kAutoResize);
}
void TSettings::SetAutoResize(bool value) {
  Write(file_, kAutoResize, value);
}
bool TSettings::BalloonHint() const {
  return Read(file_, kBalloonHint);
}
void TSettings::SetBalloonHint(bool value) {
  Write(file_, kBalloonHint, value);
}
bool TSettings::FirstTime() const {
  return Read(file_, kFirstTime);
}
void TSettings::SetFirstTime(bool value) {
  Write(file_, kFirstTime, value);
}
bool TSettings::MinimizeNotification() const {
  return Read(file_, kMinimizeNotification);
}
void TSettings::SetMinimizeNotification(bool value) {
  Write(file_, kMinimizeNotification, value);
}

int TSettings::Height() const {
  return Read(file_, kHeight);
}
void TSettings::SetHeight(int value) {
  Write(file_, kHeight, value);
}
int TSettings::Left() const {
  return Read(file_, kLeft);
}
void TSettings::SetLeft(int value) {
  Write(file_, kLeft, value);
}
int TSettings::Opacity() const {
  return Read(file_, kOpacity);
}
void TSettings::SetOpacity(int value) {
  Write(file_, kOpacity, value);
}
int TSettings::Top() const {
  // The work area is asked at each read, even when the file has a "Top". A bottom of 1040 gives
  // the default 740.
  return Read(file_, TIntKey{kTopName, workAreaBottom_() - kTopFromBottom});
}
void TSettings::SetTop(int value) {
  // The 0 only fills the struct; Write uses the name alone.
  Write(file_, TIntKey{kTopName, 0}, value);
}

QString TSettings::Skin() const {
  return QString::fromStdString(TIniFile(file_).ReadString(kSection, kSkinName, kDefaultSkin));
}
void TSettings::SetSkin(const QString& value) {
  TIniFile(file_).WriteString(kSection, kSkinName, value.toStdString());
}

bool TSettings::RunOnStartup() const {
  return IsRunOnStartup();
}

void TSettings::SetRunOnStartup(bool value) {
  try {
    // Qualified, since the member of the same name hides the free function here.
    tw::SetRunOnStartup(value, ProgramFile());
  } catch (const TError&) {
    // As documented: the switch reads the entry back, so a failed write shows as unchanged.
  }
}

// Integer division drops the last digit: 95 gives tag 9 and 105 gives 10, while 19 gives 1, which
// no item carries.
std::optional<int> OpacityTagFor(int opacity) {
  int tag = opacity / 10;
  if (std::find(kOpacityTags.begin(), kOpacityTags.end(), tag) == kOpacityTags.end())
    return std::nullopt;
  return tag;
}

int OpacityBlendValue(int tag) {
  // tag * 255 / 10 with halves to the even neighbour, in integers: tag * 51 / 2.
  int twice = tag * 51;
  // Tag 9: 459 halves to 229 with a remainder, and 229 is odd, so it becomes 230. Tag 7: 357
  // halves to 178, already even, so it stays.
  int value = twice / 2;
  if (twice % 2 != 0 && value % 2 != 0) ++value;
  return value;
}

// Goes through the 0 to 255 blend value, so tag 5 gives 128 / 255, slightly above one half, and
// tag 10 gives exactly 1.
double OpacityLevel(int tag) {
  return OpacityBlendValue(tag) / 255.0;
}

namespace {
// Both stay empty until first asked for, so DataFolder() is not called during static
// initialisation. The null tests take no lock and rely on the single GUI thread.
std::unique_ptr<TSettings> settings;
std::unique_ptr<TDontAskAgain> dontAskAgain;
}  // namespace

TSettings& Settings() {
  if (!settings) settings = std::make_unique<TSettings>(DataFolder() / "Tarnwell.ini");
  return *settings;
}

TDontAskAgain& DontAskAgain() {
  if (!dontAskAgain)
    dontAskAgain = std::make_unique<TDontAskAgain>(DataFolder() / "DontAskAgain.ini");
  return *dontAskAgain;
}

void StartSettings() {
  // Comes first because both files live in the data folder; if it throws, neither object is
  // created here.
  CreateAppFolders();
  Settings();
  DontAskAgain();
}

}  // namespace tw
