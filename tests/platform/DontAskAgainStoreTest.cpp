/*
 * Checks that TDontAskAgainStore keeps one remembered answer per dialog in an INI file. Store
 * writes a section named after the dialog, with DSA_State and LastResult in it, and IsDontAskSet
 * and LastResult read them back. A separate TIniFile on the same path verifies or edits what is on
 * disk, so the key names and numbers are fixed here as a file format.
 */
#include <gtest/gtest.h>

#include "platform/DontAskAgainStore.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::TTempDir;

TEST(DontAskAgainStore, DialogsAndTheirNames) {
  EXPECT_EQ(DsaDialogName(TDsaDialog::Rotate), "Rotate");
  EXPECT_EQ(DsaDialogName(TDsaDialog::AutoLevel), "AutoLevel");
  EXPECT_EQ(DsaDialogName(TDsaDialog::AutoContrast), "AutoContrast");
  EXPECT_EQ(DsaDialogName(TDsaDialog::RedEye), "RedEye");
  EXPECT_EQ(static_cast<int>(TDsaDialog::Rotate), 1);
  EXPECT_EQ(static_cast<int>(TDsaDialog::RedEye), 4);
}

TEST(DontAskAgainStore, StoresStateAndAnswerPerDialog) {
  TTempDir dir;
  TDontAskAgainStore store(dir / "DontAskAgain.ini");
  EXPECT_FALSE(store.IsDontAskSet(TDsaDialog::Rotate));
  store.Store(TDsaDialog::Rotate, TDsaResult::No);
  store.Store(TDsaDialog::AutoLevel, TDsaResult::Yes);
  EXPECT_TRUE(store.IsDontAskSet(TDsaDialog::Rotate));
  EXPECT_EQ(store.LastResult(TDsaDialog::Rotate), TDsaResult::No);
  EXPECT_EQ(store.LastResult(TDsaDialog::AutoLevel), TDsaResult::Yes);
  EXPECT_FALSE(store.IsDontAskSet(TDsaDialog::AutoContrast));
  TIniFile file(dir / "DontAskAgain.ini");
  EXPECT_EQ(file.ReadInteger("Rotate", "DSA_State", 0), 1);
  // The answers are stored as numbers: No as 7 and Yes as 6. Other values would misread files
  // already written.
  EXPECT_EQ(file.ReadInteger("Rotate", "LastResult", 0), 7);
  EXPECT_EQ(file.ReadInteger("AutoLevel", "LastResult", 0), 6);
}

TEST(DontAskAgainStore, RemovingTheSectionOrStateAsksAgain) {
  TTempDir dir;
  TDontAskAgainStore store(dir / "DontAskAgain.ini");
  store.Store(TDsaDialog::Rotate, TDsaResult::Yes);
  store.Store(TDsaDialog::RedEye, TDsaResult::Yes);
  TIniFile file(dir / "DontAskAgain.ini");
  file.EraseSection("Rotate");
  // The edit goes through a second object after the store has written, so the store must notice
  // changes made to the file from outside.
  file.WriteInteger("RedEye", "DSA_State", 0);
  EXPECT_FALSE(store.IsDontAskSet(TDsaDialog::Rotate));
  EXPECT_FALSE(store.IsDontAskSet(TDsaDialog::RedEye));
  file.DeleteKey("RedEye", "DSA_State");
  EXPECT_FALSE(store.IsDontAskSet(TDsaDialog::RedEye));
}

TEST(DontAskAgainStore, UnwritableStoreSaysWhichKey) {
  TTempDir dir;
  // A plain file stands where the folder should be, so the key cannot be created whatever rights
  // the user has.
  test::WriteFileBytes(dir / "data", "a file, not a folder");
  TDontAskAgainStore store(dir / "data" / "DontAskAgain.ini");
  try {
    store.Store(TDsaDialog::AutoContrast, TDsaResult::Yes);
    FAIL() << "no error";
  } catch (const TError& error) {
    EXPECT_EQ(
        std::string(error.what()),
        "Unable to create key " + (dir / "data" / "DontAskAgain.ini").string() + " [AutoContrast]");
  }
}

}  // namespace
}  // namespace tw
