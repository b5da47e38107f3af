/*
 * Pins down how TIniFile reads, lists, edits and saves INI text, mostly by comparing exact bytes
 * on disk. A typical test puts raw bytes into a fresh folder, opens a TIniFile on them, and then
 * looks at two things: what the object answers and what the file holds. After a successful write
 * the two must agree, and after a failed one both must still show the old content. Parameterized
 * suites cover value parsing, number parsing, round trips and refused writes, while single tests
 * cover duplicates, batches, file-system errors and very large input.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Error.h"
#include "platform/IniFile.h"
#include "tests/support/ParamName.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TTempDir;
using test::WriteFileBytes;
using Names = std::vector<std::string>;

// An INI file in a fresh folder, written with the given bytes before it is opened.
class IniFixture {
 public:
  // The bytes must be on disk before the TIniFile is constructed, because the object takes its
  // content from the file at that point.
  explicit IniFixture(const std::string& bytes) {
    WriteFileBytes(Path(), bytes);
    ini_.emplace(Path());
  }
  fs::path Path() const { return dir_ / "test.ini"; }
  TIniFile& Ini() { return *ini_; }
  // Reads the disk afresh and bypasses ini_, so a test can tell what was saved from what is only
  // held in memory.
  std::string Bytes() const { return ReadFileBytes(Path()); }

 private:
  TTempDir dir_;
  // Optional so that construction can wait until the constructor body has written the file. It is
  // declared after dir_ and therefore destroyed before the folder.
  std::optional<TIniFile> ini_;
};

// Counts directory entries, which shows whether a failed write left a temporary behind.
std::size_t FilesIn(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// --- Reading strings --------------------------------------------------------------------

struct TReadCase {
  const char* what;
  std::string file;
  std::string section;
  std::string key;
  std::string expected;  // "<default>" when the key must not be found
};

class IniReadString : public testing::TestWithParam<TReadCase> {};

// The fallback "<default>" separates a key that is not found from one that is empty: "k=" must
// give an empty string, while a line "k" without an equals sign gives the fallback.
TEST_P(IniReadString, FollowsProfileStringRules) {
  IniFixture fixture(GetParam().file);
  EXPECT_EQ(fixture.Ini().ReadString(GetParam().section, GetParam().key, "<default>"),
            GetParam().expected)
      << GetParam().what;
}

// Only one enclosing pair of equal quotes is removed, after the outer blanks are trimmed. The NUL
// case passes explicit lengths, since a string built from the literal alone would stop at the
// first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadString,
    testing::Values(
        TReadCase{"plain", "[S]\r\nk=v\r\n", "S", "k", "v"},
        TReadCase{"names ignore case", "[General]\r\nSaveFormat=3\r\n", "gEnErAl", "SAVEFORMAT",
                  "3"},
        TReadCase{"blanks around key and value", "[S]\r\n  k \t=  a b  \r\n", "S", "k", "a b"},
        TReadCase{"blanks inside brackets", "  [ S ]  \r\nk=v\r\n", "S", "k", "v"},
        TReadCase{"double quotes", "[S]\r\nk=\" a b \"\r\n", "S", "k", " a b "},
        TReadCase{"single quotes", "[S]\r\nk='x'\r\n", "S", "k", "x"},
        TReadCase{"two quotes are empty", "[S]\r\nk=\"\"\r\n", "S", "k", ""},
        TReadCase{"unmatched quotes stay", "[S]\r\nk=\"x'\r\n", "S", "k", "\"x'"},
        TReadCase{"a lone quote stays", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        TReadCase{"quotes not enclosing the whole value stay", "[S]\r\nk=\"a\" b\r\n", "S", "k",
                  "\"a\" b"},
        TReadCase{"inner quotes are not unescaped", "[S]\r\nk=\"a\"\"b\"\r\n", "S", "k", "a\"\"b"},
        TReadCase{"value holding equals signs", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        TReadCase{"empty value", "[S]\r\nk=\r\n", "S", "k", ""},
        TReadCase{"LF line ends", "[S]\nk=v\nm=w\n", "S", "m", "w"},
        TReadCase{"no final line break", "[S]\r\nk=v", "S", "k", "v"},
        TReadCase{"duplicate key: first wins", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
        TReadCase{"duplicate section: first wins", "[S]\r\nk=1\r\n[s]\r\nk=2\r\n", "S", "k", "1"},
        TReadCase{"keys of a later duplicate section are hidden", "[S]\r\na=1\r\n[S]\r\nb=2\r\n",
                  "S", "b", "<default>"},
        TReadCase{"line without equals is no key", "[S]\r\nk\r\n", "S", "k", "<default>"},
        TReadCase{"comment is no key", "[S]\r\n;k=1\r\n", "S", ";k", "<default>"},
        TReadCase{"key before any section is unreachable", "k=1\r\n[S]\r\n", "S", "k", "<default>"},
        TReadCase{"keys stop at the next section", "[S]\r\n[T]\r\nk=1\r\n", "S", "k", "<default>"},
        TReadCase{"missing section", "[S]\r\nk=1\r\n", "T", "k", "<default>"},
        TReadCase{"bracket line with a key is a section", "[S]=x\r\nk=1\r\n", "S", "k", "1"},
        TReadCase{"high and control bytes pass through", "[S]\r\nk=\xE4\x01\xFF\x7F\r\n", "S", "k",
                  "\xE4\x01\xFF\x7F"},
        TReadCase{"a lone CR stays inside the line", "[S]\r\nk=a\rb\r\n", "S", "k", "a\rb"},
        TReadCase{"NUL bytes do not end the value", std::string("[S]\r\nk=a\0b\r\n", 13), "S", "k",
                  std::string("a\0b", 3)}),
    test::NameByWhat());

// --- Reading numbers and flags ------------------------------------------------------------

struct TIntCase {
  std::string text;
  int expected;  // -999 is the default passed in
};

class IniReadInteger : public testing::TestWithParam<TIntCase> {};

// The text is placed after "k=" in a small file, so it passes through the blank and quote handling
// of strings first: "'42'" and " 5 " both arrive as plain digits.
TEST_P(IniReadInteger, AcceptsOnlyWholeNumbers) {
  IniFixture fixture("[S]\r\nk=" + GetParam().text + "\r\n");
  EXPECT_EQ(fixture.Ini().ReadInteger("S", "k", -999), GetParam().expected)
      << "text: " << GetParam().text;
}

// Hexadecimal may use all 32 bits and wraps to negative, so 0xFFFFFFFF gives -1, while 0x100000000
// needs a 33rd bit and gives the default. Decimal must fit a signed int: 2147483647 is accepted
// and 2147483648 is not. The smallest int is written as -2147483647 - 1 because the literal
// 2147483648 does not itself fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadInteger,
    testing::Values(TIntCase{"12", 12}, TIntCase{"-7", -7}, TIntCase{"0", 0}, TIntCase{"007", 7},
                    TIntCase{"0x1F", 31}, TIntCase{"0XfF", 255}, TIntCase{"-0x10", -16},
                    TIntCase{"0xFFFFFFFF", -1},
                    TIntCase{"0x80000005", static_cast<int>(0x80000005u)},
                    TIntCase{"2147483647", 2147483647}, TIntCase{"-2147483648", -2147483647 - 1},
                    TIntCase{"'42'", 42}, TIntCase{" 5 ", 5},
                    // everything below gives the default
                    TIntCase{"12.5", -999}, TIntCase{"", -999}, TIntCase{"abc", -999},
                    TIntCase{"99999999999999999999", -999}, TIntCase{"2147483648", -999},
                    TIntCase{"-2147483649", -999}, TIntCase{"0x100000000", -999},
                    TIntCase{"0x", -999}, TIntCase{"-", -999}, TIntCase{"+5", -999},
                    TIntCase{"5abc", -999}, TIntCase{"1e3", -999}, TIntCase{"0x0x5", -999},
                    TIntCase{"--5", -999}, TIntCase{"True", -999}),
    [](const auto& info) { return test::ParamName(info.index, info.param.text); });

TEST(IniFile, BooleansAreIntegers) {
  IniFixture fixture("[S]\r\none=1\r\nzero=0\r\ntwo=2\r\nminus=-1\r\nword=True\r\nempty=\r\n");
  TIniFile& ini = fixture.Ini();
  // Running with both fallbacks shows which answers come from the file. "two" is true even when
  // the fallback is false, whereas "word" follows the fallback because "True" is not a whole
  // number.
  for (bool fallback : {false, true}) {
    EXPECT_TRUE(ini.ReadBool("S", "one", fallback));
    EXPECT_FALSE(ini.ReadBool("S", "zero", fallback));
    EXPECT_TRUE(ini.ReadBool("S", "two", fallback));
    EXPECT_TRUE(ini.ReadBool("S", "minus", fallback));
    EXPECT_EQ(ini.ReadBool("S", "word", fallback), fallback);
    EXPECT_EQ(ini.ReadBool("S", "empty", fallback), fallback);
    EXPECT_EQ(ini.ReadBool("S", "missing", fallback), fallback);
  }
}

// --- Listing ------------------------------------------------------------------------------

TEST(IniFile, ListsSectionsAndKeysInFileOrderOnce) {
  // B and b are one name, so the last section is a hidden duplicate and its q is never listed.
  // Within B, the comment and the line without an equals sign are skipped, and the second z is not
  // repeated, which leaves z, A, m.
  IniFixture fixture(
      "top=1\r\n[B]\r\nz=1\r\n; a=2\r\njunk\r\nA=3\r\nz=4\r\nm=5\r\n[a]\r\n[b]\r\nq=6\r\n");
  TIniFile& ini = fixture.Ini();
  EXPECT_EQ(ini.ReadSections(), (Names{"B", "a"}));
  EXPECT_EQ(ini.ReadSection("b"), (Names{"z", "A", "m"}));
  // This finds the section [a], which exists but has no keys. The result looks the same as for a
  // missing section, so SectionExists is needed to tell them apart.
  EXPECT_EQ(ini.ReadSection("A"), Names{});
  EXPECT_EQ(ini.ReadSection("missing"), Names{});
  EXPECT_TRUE(ini.SectionExists("A"));
  EXPECT_FALSE(ini.SectionExists("top"));
  EXPECT_TRUE(ini.ValueExists("B", "M"));
  EXPECT_FALSE(ini.ValueExists("B", "q"));
  EXPECT_FALSE(ini.ValueExists("B", "junk"));
}

TEST(IniFile, MissingFileReadsAsEmptyAndIsCreatedByTheFirstWrite) {
  TTempDir dir;
  // Opening a path that does not exist is no error, and reading from it must not create the file.
  TIniFile ini(dir / "new.ini");
  EXPECT_EQ(ini.ReadSections(), Names{});
  EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
  EXPECT_FALSE(fs::exists(dir / "new.ini"));
  ini.WriteInteger("S", "k", -35);
  EXPECT_EQ(ReadFileBytes(dir / "new.ini"), "[S]\r\nk=-35\r\n");
}

TEST(IniFile, UnreadableFileThrows) {
  TTempDir dir;
  // A folder under the INI file's name exists but cannot be read as a file, so the constructor
  // throws instead of treating it as empty as it does a missing file.
  fs::create_directory(dir / "folder.ini");
  EXPECT_THROW(TIniFile(dir / "folder.ini"), TError);
}

// --- Writing ------------------------------------------------------------------------------

TEST(IniFile, WritesInPlaceAppendAtSectionEndAndKeepOtherLines) {
  // The input has bare LF line ends and no final line break. Saving turns every line end into
  // CRLF, including those of untouched lines, but keeps the other bytes of those lines.
  IniFixture fixture(
      "; comment\n"
      "[General]\n"
      "  Name = old  \n"
      "junk without equals\n"
      "Other=\xE4\xF6\n"
      "\n"
      "; about the next section\n"
      "[Next]\n"
      "x=1");
  TIniFile& ini = fixture.Ini();
  // The key keeps its spelling from the file, "Name", although the caller passes "NAME". The
  // blanks around the old key and value go, because the whole line is rewritten.
  ini.WriteString("general", "NAME", "new");
  // The new key goes right after Other, above the blank line and the comment, so that the comment
  // stays next to the [Next] section it describes.
  ini.WriteBool("GENERAL", "Added", true);
  ini.WriteString("Fresh", "k", "\x01\xFF");
  // Next is no longer the last section once Fresh has been added, so y must be inserted above
  // [Fresh]. The line "x=1" also has to gain the line break it lacked.
  ini.WriteInteger("Next", "y", 2);
  EXPECT_EQ(fixture.Bytes(),
            "; comment\r\n"
            "[General]\r\n"
            "Name=new\r\n"
            "junk without equals\r\n"
            "Other=\xE4\xF6\r\n"
            "Added=1\r\n"
            "\r\n"
            "; about the next section\r\n"
            "[Next]\r\n"
            "x=1\r\n"
            "y=2\r\n"
            "[Fresh]\r\n"
            "k=\x01\xFF\r\n");
  // A second object sees exactly what the first one wrote.
  TIniFile reread(fixture.Path());
  EXPECT_EQ(reread.ReadString("General", "name", ""), "new");
  EXPECT_TRUE(reread.ReadBool("General", "added", false));
  EXPECT_EQ(reread.ReadString("Fresh", "K", ""), "\x01\xFF");
}

class IniValueRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(IniValueRoundTrip, ReadsBackWhatWasWritten) {
  TTempDir dir;
  // Writing and reading use two short-lived objects, so the value has to survive the trip through
  // the file and cannot be answered from the writer's memory.
  TIniFile(dir / "a.ini").WriteString("S", "k", GetParam());
  EXPECT_EQ(TIniFile(dir / "a.ini").ReadString("S", "k", "<default>"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Values, IniValueRoundTrip,
                         testing::Values("", "plain", "a b", " leading", "trailing ", " ",
                                         "\"Hello World\"", "'x'", "\"\"", "\"", "'a\"", "\"a\" b",
                                         "a=b", "\t tab \t", "\xFF\x01", "a\rb", "a\r", "\r",
                                         std::string("\0", 1)),
                         [](const auto& info) { return test::ParamName(info.index, info.param); });

TEST(IniFile, ValuesThatReadingWouldChangeAreQuoted) {
  IniFixture fixture("");
  fixture.Ini().WriteString("S", "plain", "a b");
  fixture.Ini().WriteString("S", "blank", "out ");
  fixture.Ini().WriteString("S", "quoted", "\"a b\"");
  // Reading strips outer blanks and one pair of quotes. "out " is therefore quoted to keep its
  // last blank, and a value that already has quotes gets a second pair, of which reading removes
  // just the outer one. Inner blanks need no protection.
  EXPECT_EQ(fixture.Bytes(), "[S]\r\nplain=a b\r\nblank=\"out \"\r\nquoted=\"\"a b\"\"\r\n");
}

TEST(IniFile, DuplicatesAreWrittenAtTheirFirstOccurrence) {
  // Reading sees only the first [S] and its first k, so writes must land there too. The key "new"
  // is present only in the hidden [s]; changing its 9 would have no visible effect, so a line is
  // added to the first section instead.
  IniFixture fixture("[S]\r\nk=1\r\nk=2\r\n[T]\r\n[s]\r\nk=3\r\nnew=9\r\n");
  fixture.Ini().WriteString("S", "k", "a");
  fixture.Ini().WriteString("S", "new", "b");
  EXPECT_EQ(fixture.Bytes(), "[S]\r\nk=a\r\nk=2\r\nnew=b\r\n[T]\r\n[s]\r\nk=3\r\nnew=9\r\n");
}

TEST(IniFile, EraseSectionRemovesEveryOccurrenceWithItsLines) {
  IniFixture fixture("x\r\n[A]\r\nk=1\r\n;c\r\n[B]\r\nk=2\r\n[a]\r\nk=3\r\n");
  // Both [A] and [a] must go. If the first alone were removed, the second would stop being hidden
  // and k would come back as 3. The comment inside the section goes with it, while the line before
  // any section stays.
  fixture.Ini().EraseSection("a");
  EXPECT_EQ(fixture.Bytes(), "x\r\n[B]\r\nk=2\r\n");
  EXPECT_FALSE(fixture.Ini().SectionExists("A"));
  EXPECT_EQ(fixture.Ini().ReadString("B", "k", ""), "2");
}

TEST(IniFile, DeleteKeyRemovesAllItsLinesInTheSection) {
  IniFixture fixture("[A]\r\nk=1\r\nm=2\r\nK=3\r\n[B]\r\nk=4\r\n");
  // Removing only the first match would uncover K=3, so both lines go, whatever their case. The k
  // in [B] is out of reach.
  fixture.Ini().DeleteKey("A", "k");
  EXPECT_EQ(fixture.Bytes(), "[A]\r\nm=2\r\n[B]\r\nk=4\r\n");
  EXPECT_FALSE(fixture.Ini().ValueExists("A", "k"));
  fixture.Ini().WriteString("A", "n", "5");  // the index still points at the right lines
  EXPECT_EQ(fixture.Bytes(), "[A]\r\nm=2\r\nn=5\r\n[B]\r\nk=4\r\n");
}

TEST(IniFile, UnchangedWritesLeaveTheFileAlone) {
  // The LF line ends act as a detector: a save would turn them into CRLF, so identical bytes show
  // that the file was not rewritten.
  IniFixture fixture("[S]\nk=v\n");
  fixture.Ini().WriteString("S", "k", "v");
  fixture.Ini().EraseSection("missing");
  fixture.Ini().DeleteKey("S", "missing");
  EXPECT_EQ(fixture.Bytes(), "[S]\nk=v\n");
}

struct TBadWrite {
  const char* what;
  std::string section;
  std::string key;
  std::string value;
};

class IniRefusedWrite : public testing::TestWithParam<TBadWrite> {};

// The lists are compared as well as the bytes, because a refused write must not leave a half-added
// section or key in memory that a later save would put on disk.
TEST_P(IniRefusedWrite, ThrowsAndChangesNothing) {
  IniFixture fixture("[S]\r\nk=v\r\n");
  EXPECT_THROW(fixture.Ini().WriteString(GetParam().section, GetParam().key, GetParam().value),
               TError)
      << GetParam().what;
  EXPECT_EQ(fixture.Bytes(), "[S]\r\nk=v\r\n");
  EXPECT_EQ(fixture.Ini().ReadSections(), Names{"S"});
  EXPECT_EQ(fixture.Ini().ReadSection("S"), Names{"k"});
}

// These texts would read back as something other than what was written. The key "[T" with the
// value "a]b", for example, would form the line "[T=a]b", which reads as a section header, so key
// and value have to be judged together. A lone CR is not among them, as it stays inside a line.
INSTANTIATE_TEST_SUITE_P(Cases, IniRefusedWrite,
                         testing::Values(TBadWrite{"LF in value", "S", "k", "a\nb=c"},
                                         TBadWrite{"line break in key", "S", "a\nb", "v"},
                                         TBadWrite{"line break in section", "S\r\n[T]", "k", "v"},
                                         TBadWrite{"equals in key", "S", "a=b", "v"},
                                         TBadWrite{"comment key", "S", ";k", "v"},
                                         TBadWrite{"section-like key", "S", "[T]", "v"},
                                         TBadWrite{"key that a value makes a section", "S", "[T",
                                                   "a]b"},
                                         TBadWrite{"empty key", "S", " ", "v"},
                                         TBadWrite{"empty section", "", "k", "v"}),
                         test::NameByWhat());

TEST(IniFile, WriteBatchWritesTheFileOnceAtTheEnd) {
  IniFixture fixture("[S]\r\nk=v\r\n");
  TIniFile& ini = fixture.Ini();
  ini.WriteBatch([&] {
    ini.WriteString("S", "k", "1");
    // The end of the inner batch must not save; the file changes only when the outermost batch
    // finishes.
    ini.WriteBatch([&] { ini.WriteString("T", "m", "2"); });
    EXPECT_EQ(fixture.Bytes(), "[S]\r\nk=v\r\n");  // nothing on disk yet
    EXPECT_EQ(ini.ReadString("T", "m", ""), "2");  // but readable at once
  });
  EXPECT_EQ(fixture.Bytes(), "[S]\r\nk=1\r\n[T]\r\nm=2\r\n");
}

TEST(IniFile, FailedBatchWritesNothingAndRestoresTheContent) {
  IniFixture fixture("[S]\r\nk=v\r\n");
  TIniFile& ini = fixture.Ini();
  // The third write is refused for its line break and the exception leaves the batch. The two
  // edits before it, including the erased section, must then be undone in memory as well.
  EXPECT_THROW(ini.WriteBatch([&] {
    ini.WriteString("S", "k", "changed");
    ini.EraseSection("S");
    ini.WriteString("S", "bad", "line\nbreak");
  }),
               TError);
  EXPECT_EQ(fixture.Bytes(), "[S]\r\nk=v\r\n");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
  // A further write checks that the object has left batch mode, since it must reach the disk at
  // once, and that nothing of the failed batch is saved along with it.
  ini.WriteString("S", "m", "w");
  EXPECT_EQ(fixture.Bytes(), "[S]\r\nk=v\r\nm=w\r\n");
}

// --- File-system failures -------------------------------------------------------------------

TEST(IniFile, WriteIntoMissingFolderThrowsWithSystemMessage) {
  TTempDir dir;
  // The constructor accepts the path, as with any missing file; the missing folder matters only
  // when something is written.
  TIniFile ini(dir / "missing" / "a.ini");
  try {
    ini.WriteString("S", "k", "v");
    FAIL() << "no error";
  } catch (const TError& e) {
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
        << e.what();
  }
  // The value that could not be saved must not linger in memory, or the object would report
  // settings that the disk does not have.
  EXPECT_EQ(ini.ReadString("S", "k", "none"), "none");
}

TEST(IniFile, FailedWriteLeavesOldFileIntactAndNoTemporary) {
  // The folder is swapped for a plain file after the INI file was read, so the write
  // fails whatever the user's rights are (tests may run as root).
  TTempDir dir;
  fs::create_directory(dir / "sub");
  WriteFileBytes(dir / "sub" / "a.ini", "[S]\r\nk=old\r\n");
  TIniFile ini(dir / "sub" / "a.ini");
  // The object still holds the old path. With a plain file now named "sub", that path runs through
  // something that is not a folder, which is the error expected below.
  fs::rename(dir / "sub", dir / "moved");
  WriteFileBytes(dir / "sub", "a file");
  try {
    ini.WriteString("S", "k", "new");
    FAIL() << "no error";
  } catch (const TError& e) {
    EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ini.ReadString("S", "k", ""), "old");
  EXPECT_EQ(ReadFileBytes(dir / "moved" / "a.ini"), "[S]\r\nk=old\r\n");
  EXPECT_EQ(FilesIn(dir / "moved"), 1u);
}

TEST(IniFile, ReadOnlyFileAndFolderAreNotReplaced) {
  // Root passes permission checks, so the writes expected to fail here would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TTempDir dir;
  fs::path file = dir / "a.ini";
  WriteFileBytes(file, "[S]\r\nk=old\r\n");
  TIniFile ini(file);
  ::chmod(file.c_str(), 0444);
  // Replacing a file by renaming needs rights on the folder, not on the file, so mode 0444 alone
  // would not prevent it. The refusal has to take the file's own mode into account.
  EXPECT_THROW(ini.WriteString("S", "k", "new"), TError);
  EXPECT_EQ(ReadFileBytes(file), "[S]\r\nk=old\r\n");
  ::chmod(file.c_str(), 0644);
  ::chmod(dir.Path().c_str(), 0555);
  // Now the file is writable but its folder is not, so no new file can be created next to it. The
  // write must fail rather than fall back to overwriting in place.
  EXPECT_THROW(ini.WriteString("S", "k", "new"), TError);
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(ReadFileBytes(file), "[S]\r\nk=old\r\n");
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

// --- Hostile content -------------------------------------------------------------------------

TEST(IniFile, SurvivesJunkAndKeepsItThroughWrites) {
  std::string junk;
  // One byte of each value, so the run contains LF, CR, NUL, quotes, brackets and an equals sign.
  // The LF at position 10 splits it into two lines.
  for (int b = 0; b < 256; ++b) junk += static_cast<char>(b);
  std::string longValue(1 << 20, 'x');
  // The lone "[" must not open a section, or k=1 on the last line would no longer belong to S.
  std::string file = junk + "\n[S]\n" + junk + "\nbig=" + longValue + "\n=no name\n[\n]\nk=1";
  IniFixture fixture(file);
  TIniFile& ini = fixture.Ini();
  EXPECT_EQ(ini.ReadString("S", "big", ""), longValue);
  // A value of 1,048,576 letters is no number, so the fallback 7 comes back.
  EXPECT_EQ(ini.ReadInteger("S", "big", 7), 7);
  EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1);
  ini.WriteString("S", "k", "2");
  TIniFile reread(fixture.Path());
  EXPECT_EQ(reread.ReadString("S", "big", ""), longValue);
  EXPECT_EQ(reread.ReadInteger("S", "k", 0), 2);
  // Bytes 14 to 255 must survive the save as one unbroken run.
  EXPECT_NE(fixture.Bytes().find(junk.substr(14)), std::string::npos);  // after the LF
}

TEST(IniFile, ManyKeysStayFast) {
  // A quadratic lookup would make this take minutes.
  constexpr int count = 200000;
  std::string file = "[S]\n";
  for (int i = 0; i < count; ++i)
    file += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  IniFixture fixture(file);
  TIniFile& ini = fixture.Ini();
  Names keys = ini.ReadSection("S");
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(count));
  long long sum = 0;
  for (const std::string& key : keys) sum += ini.ReadInteger("S", key, 0);
  // The values 0 to 199999 add up to 19,999,900,000, which is too large for 32 bits; the cast
  // comes before the multiplication for the same reason.
  EXPECT_EQ(sum, static_cast<long long>(count) * (count - 1) / 2);
  // Without the batch, each of the 100,000 added keys would save the whole file again.
  ini.WriteBatch([&] {
    for (int i = 0; i < count; i += 2) ini.WriteInteger("S", "new" + std::to_string(i), i);
  });
  // A new object counts 200,000 old keys plus 100,000 added ones from disk.
  EXPECT_EQ(TIniFile(fixture.Path()).ReadSection("S").size(), count + count / 2u);
}

}  // namespace
}  // namespace tw
