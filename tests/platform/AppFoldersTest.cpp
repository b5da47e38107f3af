/*
 * Checks which folder holds the program's data and that the folders are created. The choice itself
 * is tested as a function of an environment passed in, one table row per rule, without touching
 * real variables. The creation tests set TARNWELL_HOME instead, because DataFolder and the
 * functions built on it read the process environment.
 */
#include <gtest/gtest.h>

#include "platform/AppFolders.h"
#include "platform/Error.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::TScopedEnv;
using test::TTempDir;

// One row of the rule table. An empty optional means the variable is not set, which is different
// from being set to an empty text.
struct TDataFolderCase {
  const char* Name;
  std::optional<std::string> TarnwellHome;
  std::optional<std::string> XdgConfigHome;
  bool IniBesideProgram;
  std::string Expected;  // relative to the case's temporary folder
};

class DataFolderRule : public testing::TestWithParam<TDataFolderCase> {};

TEST_P(DataFolderRule, PicksTheFolder) {
  const TDataFolderCase& c = GetParam();
  TTempDir dir;
  // Takes the part of the program's folder. The home and config folders are never made, so the
  // rule must give a path without needing it to exist.
  fs::create_directories(dir / "bin");
  if (c.IniBesideProgram) test::WriteFileBytes(dir / "bin" / "Tarnwell.ini", "");
  // Turns "@cfg" into an absolute path in the temporary folder and passes other values on
  // unchanged, so "cfg" stays relative. The check for an empty text must come before front(),
  // which needs at least one character.
  auto inDir = [&](const std::optional<std::string>& value) -> std::optional<std::string> {
    if (!value || value->empty() || value->front() != '@') return value;
    return (dir.Path() / value->substr(1)).string();
  };
  TFolderEnvironment environment{inDir(c.TarnwellHome), inDir(c.XdgConfigHome), dir / "home",
                                 dir / "bin"};
  // Together the rows fix the order: a TARNWELL_HOME that is not empty, then the program's folder
  // if Tarnwell.ini lies there, then an absolute XDG_CONFIG_HOME, then .config in the home folder.
  // The last two get "tarnwell" appended.
  EXPECT_EQ(ResolveDataFolder(environment), dir / c.Expected);
}

// "@x" stands for the folder x inside the case's temporary folder.
INSTANTIATE_TEST_SUITE_P(
    AppFolders, DataFolderRule,
    testing::Values(TDataFolderCase{"Default", std::nullopt, std::nullopt, false,
                                    "home/.config/tarnwell"},
                    TDataFolderCase{"XdgConfigHome", std::nullopt, "@cfg", false, "cfg/tarnwell"},
                    TDataFolderCase{"RelativeXdgConfigHomeIgnored", std::nullopt, "cfg", false,
                                    "home/.config/tarnwell"},
                    TDataFolderCase{"Portable", std::nullopt, "@cfg", true, "bin"},
                    TDataFolderCase{"TarnwellHomeWins", "@mine", "@cfg", true, "mine"},
                    TDataFolderCase{"EmptyTarnwellHomeIgnored", "", std::nullopt, false,
                                    "home/.config/tarnwell"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AppFolders, CreatesDataSettingsAndTempFolders) {
  TTempDir dir;
  TScopedEnv home("TARNWELL_HOME", (dir / "data").string());
  // The three paths are known before anything has been created.
  EXPECT_EQ(DataFolder(), dir / "data");
  EXPECT_EQ(SettingsFolder(), dir / "data" / "Settings");
  EXPECT_EQ(TempFolder(), dir / "data" / "Temp");
  CreateAppFolders();
  EXPECT_TRUE(fs::is_directory(SettingsFolder()));
  EXPECT_TRUE(fs::is_directory(TempFolder()));
  CreateAppFolders();  // existing folders are fine
}

TEST(AppFolders, FolderThatCannotBeCreatedStopsWithItsName) {
  TTempDir dir;
  // A file with the folder's name makes the creation fail whatever rights the user has.
  test::WriteFileBytes(dir / "data", "a file, not a folder");
  TScopedEnv home("TARNWELL_HOME", (dir / "data").string());
  try {
    CreateAppFolders();
    FAIL() << "no error";
  } catch (const TError& error) {
    // rfind with position 0 finds the text only at the very start, so the result is 0 exactly when
    // the message begins with it. What follows the path is left open.
    EXPECT_EQ(
        std::string(error.what()).rfind("Cannot create the folder " + (dir / "data").string(), 0),
        0u)
        << error.what();
  }
}

TEST(AppFolders, ProgramFileIsThisTest) {
  // Tied to the name of the test executable in the build; renaming that target breaks this check.
  EXPECT_EQ(ProgramFile().filename(), "tw_platform_tests");
}

}  // namespace
}  // namespace tw
