/*
 * Checks that switching run-on-startup on and off writes and deletes an autostart desktop entry,
 * and that the state is read back from that file. The fixture points XDG_CONFIG_HOME at a
 * temporary folder, so the tests do not touch the user's own entry. The escaping of the program
 * path is tested on the text alone, without a file.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/RunOnStartup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::TScopedEnv;
using test::TTempDir;

class RunOnStartup : public testing::Test {
 protected:
  TTempDir dir;
  // Declared after dir because its initialiser reads dir.Path(), and members are built in
  // declaration order.
  TScopedEnv config{"XDG_CONFIG_HOME", dir.Path().string()};
};

TEST_F(RunOnStartup, WritesAndRemovesTheAutostartEntry) {
  EXPECT_EQ(AutostartEntryPath(), dir / "autostart" / "tarnwell.desktop");
  EXPECT_FALSE(IsRunOnStartup());
  SetRunOnStartup(true, "/opt/tarnwell/bin/tarnwell");
  EXPECT_TRUE(IsRunOnStartup());
  TIniFile entry(AutostartEntryPath());
  EXPECT_EQ(entry.ReadString("Desktop Entry", "Type", ""), "Application");
  EXPECT_EQ(entry.ReadString("Desktop Entry", "Exec", ""), "/opt/tarnwell/bin/tarnwell");
  EXPECT_EQ(entry.ReadString("Desktop Entry", "Icon", ""), "tarnwell");  // the installed icon
  EXPECT_EQ(test::ReadFileBytes(AutostartEntryPath()).find('\r'), std::string::npos);
  SetRunOnStartup(false, "/opt/tarnwell/bin/tarnwell");
  EXPECT_FALSE(fs::exists(AutostartEntryPath()));
  EXPECT_FALSE(IsRunOnStartup());
  SetRunOnStartup(false, "");  // removing a missing entry is fine
}

TEST_F(RunOnStartup, EntryWithoutExecDoesNotCount) {
  fs::create_directories(dir / "autostart");
  test::WriteFileBytes(AutostartEntryPath(), "[Desktop Entry]\nType=Application\nExec=\n");
  EXPECT_FALSE(IsRunOnStartup());
}

TEST(RunOnStartupText, QuotesAndEscapesTheProgramPath) {
  // The one backslash in the path ends as four in the text: two from the quoting, then doubled
  // again.
  std::string text = AutostartEntryText("/home/a b/$x\"q\\%/tarnwell");
  // Inside the quotes '"', '$' and '\' get a backslash; the desktop entry's own escaping
  // then doubles every backslash, and '%' is doubled for the Exec field codes.
  EXPECT_NE(text.find("\nExec=\"/home/a b/\\\\$x\\\\\"q\\\\\\\\%%/tarnwell\"\n"), std::string::npos)
      << text;
}

TEST_F(RunOnStartup, UnwritableFolderThrows) {
  // A plain file under the folder's name makes the write fail whatever the user's rights, even for
  // root.
  test::WriteFileBytes(dir / "autostart", "a file, not a folder");
  EXPECT_THROW(SetRunOnStartup(true, "/usr/bin/tarnwell"), TError);
  EXPECT_FALSE(IsRunOnStartup());
}

}  // namespace
}  // namespace tw
