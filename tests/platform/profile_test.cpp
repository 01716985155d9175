/*
 * Checks the INI-style settings code in `platform`: reading numbers and strings, listing a
 * section, and rewriting a file while keeping the rest of it byte for byte. Each `Profile` test
 * starts from a fresh copy of `kHandEdited` in its own temporary folder. The write tests build the
 * expected bytes from `kHandEdited` with `replaced`, so every other line, blank line and CRLF
 * ending must come through unchanged. The last tests cover encodings, a write that fails part way,
 * and permissions, switching to an ordinary user through `AsOrdinaryUser`.
 */
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings file as someone might leave it after editing it by hand.
const std::string kHandEdited =
    "; written by hand\r\n"
    "\r\n"
    "[Settings]\r\n"
    "  UndoBuf = 12abc \r\n"
    "lastdir= \"/home/a/pics  \" \r\n"
    "Neg=-5\r\n"
    "Plus= +7\r\n"
    "Big=99999999999\r\n"
    "Empty=\r\n"
    "Word=abc\r\n"
    "undobuf=99\r\n"
    "; Hidden=1\r\n"
    "\r\n"
    "[ grid ]\r\n"
    "Kankyou_Grid=8\r\n"
    "\r\n"
    "[settings]\r\n"
    "Second=1\r\n";

// Returns "<missing>" when the file cannot be opened, so checking a file that should exist fails
// visibly instead of matching an empty text.
std::string readAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

void writeAll(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

// `text` with the first occurrence of `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // If `from` is absent, the failure names it and the text comes back unchanged, so a wrong
    // expectation cannot pass by accident.
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class Profile : public testing::Test {
protected:
    // Rewrites the file before every test, so a write made in one test never shows up in another.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeAll(file, kHandEdited);
    }
    QTemporaryDir dir;
    // Must stay declared after `dir`, because its initializer calls `dir.filePath` and members are
    // built in declaration order.
    std::string file = dir.filePath("pm32.ini").toStdString();
};

}  // namespace

TEST_F(Profile, ReadsIntsLikeThePlatform) {
    // Traced against `kHandEdited`: "12abc" gives 12 from its leading digits, " +7" gives 7, and
    // "99999999999" is clamped to INT_MAX; "abc" and an empty value have no digits, so the default
    // comes back.
    struct Case { const char* section; const char* key; int def; int expected; };
    const Case cases[] = {
        {"Settings", "UndoBuf", 0, 12},       // leading digits, blanks and case ignored
        {"SETTINGS", "undobuf", 0, 12},       // the first of two lines wins
        {"Settings", "Neg", 0, -5},
        {"Settings", "Plus", 0, 7},
        {"Settings", "Big", 0, INT_MAX},
        {"Settings", "Empty", 3, 3},          // no digits: the default
        {"Settings", "Word", 4, 4},
        {"Settings", "Hidden", 5, 5},         // commented out
        {"Settings", "Missing", 9, 9},
        {"Nowhere", "UndoBuf", 10, 10},
        {"Grid", "Kankyou_Grid", 0, 8},       // blanks inside the brackets
        {"Settings", "Second", 11, 11},       // the second [settings] is not read
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ProfileReadInt(file, c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
    // A file that does not exist reads as the default.
    EXPECT_EQ(platform::ProfileReadInt(dir.filePath("none.ini").toStdString(), "Settings", "UndoBuf", 10), 10);
}

TEST_F(Profile, ReadsStringsTrimmedAndUnquoted) {
    // Blanks outside the quotes are trimmed first, and then the quotes come off: ` "/home/a/pics
    // " ` reads as "/home/a/pics  ", keeping the blanks inside.
    EXPECT_EQ(platform::ProfileReadString(file, "settings", "LASTDIR", "x"), "/home/a/pics  ");
    EXPECT_EQ(platform::ProfileReadString(file, "Settings", "UndoBuf", "x"), "12abc");
    EXPECT_EQ(platform::ProfileReadString(file, "Settings", "Empty", "x"), "");
    EXPECT_EQ(platform::ProfileReadString(file, "Settings", "Missing", "x"), "x");
    EXPECT_EQ(platform::ProfileReadString(file, "Missing", "UndoBuf", "x"), "x");
}

TEST_F(Profile, ListsTheKeysAndLinesOfASection) {
    // Keys come in file order from the first matching section only, so "undobuf", ";Hidden" and
    // "Second" are absent. Lines come back trimmed, so "  UndoBuf = 12abc " lists as "UndoBuf =
    // 12abc".
    EXPECT_EQ(platform::ProfileSectionKeys(file, "settings"),
              (std::vector<std::string>{"UndoBuf", "lastdir", "Neg", "Plus", "Big", "Empty", "Word"}));
    EXPECT_EQ(platform::ProfileSectionLines(file, "Grid"), (std::vector<std::string>{"Kankyou_Grid=8"}));
    EXPECT_EQ(platform::ProfileSectionLines(file, "Settings").front(), "UndoBuf = 12abc");
    EXPECT_TRUE(platform::ProfileSectionKeys(file, "Missing").empty());
}

TEST_F(Profile, WritingAnExistingKeyReplacesOnlyItsLine) {
    // Only the first matching line is rewritten, as "UndoBuf=5" with the key as the file spells it
    // and the file's CRLF ending. The later "undobuf=99" line stays as it is.
    ASSERT_TRUE(platform::ProfileWriteInt(file, "SETTINGS", "undobuf", 5));
    EXPECT_EQ(readAll(file), replaced(kHandEdited, "  UndoBuf = 12abc \r\n", "UndoBuf=5\r\n"));
    EXPECT_EQ(platform::ProfileReadInt(file, "Settings", "UndoBuf", 0), 5);
}

TEST_F(Profile, ANewKeyGoesAfterTheLastLineOfItsSection) {
    // The new key goes right after "undobuf=99", the section's last key line, so it sits before
    // the blank line that ends the section.
    ASSERT_TRUE(platform::ProfileWriteString(file, "settings", "DispToolBar", "1"));
    EXPECT_EQ(readAll(file), replaced(kHandEdited, "undobuf=99\r\n", "undobuf=99\r\nDispToolBar=1\r\n"));
}

TEST_F(Profile, ANewSectionIsAddedAtTheEnd) {
    ASSERT_TRUE(platform::ProfileWriteString(file, "Next Open File List", "File1", "/a/b.gif"));
    // A new section comes after a blank line and uses the file's CRLF endings; later reads find it
    // in any case.
    EXPECT_EQ(readAll(file), kHandEdited + "\r\n[Next Open File List]\r\nFile1=/a/b.gif\r\n");
    EXPECT_EQ(platform::ProfileReadString(file, "next open file list", "file1"), "/a/b.gif");
}

TEST_F(Profile, NullValueDeletesTheKeyAndNullKeyTheSection) {
    // A null value removes every line of the key, here both "UndoBuf" and "undobuf". A null key
    // removes the header, its lines and the blank line after them.
    ASSERT_TRUE(platform::ProfileWriteString(file, "Settings", "UndoBuf", nullptr));
    std::string expected = replaced(replaced(kHandEdited, "  UndoBuf = 12abc \r\n", ""), "undobuf=99\r\n", "");
    EXPECT_EQ(readAll(file), expected);
    ASSERT_TRUE(platform::ProfileWriteString(file, "GRID", nullptr, nullptr));
    EXPECT_EQ(readAll(file), replaced(expected, "[ grid ]\r\nKankyou_Grid=8\r\n\r\n", ""));
    // Deleting what is not there changes nothing and succeeds.
    std::string now = readAll(file);
    EXPECT_TRUE(platform::ProfileWriteString(file, "Settings", "Missing", nullptr));
    EXPECT_TRUE(platform::ProfileWriteString(file, "Missing", nullptr, nullptr));
    EXPECT_EQ(readAll(file), now);
}

TEST_F(Profile, WritingCreatesTheDirectoryAndTheFile) {
    std::string fresh = dir.filePath("a/b/new.ini").toStdString();
    // A new file gets plain "\n" endings and no leading blank line, and the missing folders "a/b"
    // are made. The non-ASCII value is stored as UTF-8.
    ASSERT_TRUE(platform::ProfileWriteString(fresh, "Settings", "LastDir", "/home/用户/图"));
    ASSERT_TRUE(platform::ProfileWriteInt(fresh, "Settings", "UndoBuf", 10));
    EXPECT_EQ(readAll(fresh), "[Settings]\nLastDir=/home/用户/图\nUndoBuf=10\n");
    // Nothing to delete: no file is made.
    std::string none = dir.filePath("none.ini").toStdString();
    EXPECT_TRUE(platform::ProfileWriteString(none, "Settings", "UndoBuf", nullptr));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(none)));
}

TEST_F(Profile, ALastLineWithoutLineEndGetsOne) {
    // The test is written without a final line end, so the new line must not be joined onto "A=1".
    writeAll(file, "[Settings]\nA=1");
    ASSERT_TRUE(platform::ProfileWriteString(file, "Settings", "B", "2"));
    EXPECT_EQ(readAll(file), "[Settings]\nA=1\nB=2\n");
}

TEST_F(Profile, NamesAndValuesThatCannotBeStoredAreRefused) {
    struct Case { const char* section; const char* key; const char* value; };
    // Each case has an empty section or key, a bracket or line break in the section name, a "=",
    // line break or leading ";" in the key, or a line break in the value. Each refusal must leave
    // the file untouched.
    const Case cases[] = {
        {"", "Key", "v"}, {"Sec]tion", "Key", "v"}, {"Sec\ntion", "Key", "v"},
        {"Settings", "", "v"}, {"Settings", "K=ey", "v"}, {"Settings", "Ke\ny", "v"},
        {"Settings", ";Key", "v"}, {"Settings", "Key", "line\r\nbreak"},
    };
    for (const Case& c : cases) EXPECT_FALSE(platform::ProfileWriteString(file, c.section, c.key, c.value)) << c.section << "/" << c.key;
    EXPECT_EQ(readAll(file), kHandEdited);
}

// What a value must not be to read back as itself, which a caller checks
// before it writes a text of its own.
TEST(ProfileValue, ReadsBackUnlessItHasALineBreakOrWhatReadingTakesOff) {
    const struct {
        const char* value;
        bool readsBack;
    } cases[] = {
        {"/a b/c.gif", true}, {"", true}, {"a\"b\"", true}, {"\"", true}, {"100%", true},
        {"a\nb", false},    {"a\r", false}, {" a", false},    {"a\t", false}, {"\"a\"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ProfileValueReadsBack(c.value), c.readsBack) << c.value;
}

TEST_F(Profile, GbkFilesAreReadAndRewrittenAsUtf8) {
    // "[Settings]\nTitle=中文\n" in GBK.
    writeAll(file, "[Settings]\nTitle=\xD6\xD0\xCE\xC4\n");
    EXPECT_EQ(platform::ProfileReadString(file, "Settings", "Title"), "中文");
    // Once written, the whole file is UTF-8, including the untouched "Title" line.
    ASSERT_TRUE(platform::ProfileWriteInt(file, "Settings", "UndoBuf", 3));
    EXPECT_EQ(readAll(file), "[Settings]\nTitle=中文\nUndoBuf=3\n");
}

TEST_F(Profile, AByteOrderMarkIsKept) {
    // The byte order mark is skipped when reading, so "[Settings]" still matches, and it is
    // written back in front.
    writeAll(file, "\xEF\xBB\xBF[Settings]\nA=1\n");
    EXPECT_EQ(platform::ProfileReadInt(file, "Settings", "A", 0), 1);
    ASSERT_TRUE(platform::ProfileWriteInt(file, "Settings", "A", 2));
    EXPECT_EQ(readAll(file), "\xEF\xBB\xBF[Settings]\nA=2\n");
}

TEST_F(Profile, AFailedWriteLeavesTheOldFileWhole) {
    // The file may not grow past its present size: the new text cannot be
    // written out, so the old file must stay as it was.
    bool written = kvtest::WithFileSizeLimit(kHandEdited.size(), [&] { return platform::ProfileWriteString(file, "Settings", "LastDir", std::string(4096, 'x').c_str()); });
    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(file), kHandEdited);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pm32.ini"});  // no temporary left
}

// A settings file the user may write in a folder the user may not is
// written in place, as a direct write would write it.
TEST_F(Profile, AWritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    // The test points XDG_CACHE_HOME at a folder the ordinary user owns, because `dir` itself
    // becomes unwritable below.
    kvtest::ScopedEnv cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    kvtest::AsOrdinaryUser::HandOver(cache.path().toStdString());
    kvtest::AsOrdinaryUser::HandOver(dir.path().toStdString());
    kvtest::AsOrdinaryUser::HandOver(file);
    // With the folder at 0555, the ordinary user cannot add or rename entries in it. Only the
    // file, which the user still owns and may write, can change.
    ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
    bool written;
    {
        kvtest::AsOrdinaryUser user;
        written = platform::ProfileWriteInt(file, "Settings", "UndoBuf", 1);
    }
    // Restores the folder's mode before the checks, so `QTemporaryDir` can still remove it.
    chmod(dir.path().toLocal8Bit().constData(), 0755);
    EXPECT_TRUE(written);
    EXPECT_EQ(readAll(file), replaced(kHandEdited, "  UndoBuf = 12abc \r\n", "UndoBuf=1\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pm32.ini"});
}

TEST_F(Profile, AWriteProtectedFileIsNotReplaced) {
    // The folder stays writable, so the file could be replaced by renaming another file over it.
    // The test requires the write to fail instead, with no temporary file left behind.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    kvtest::AsOrdinaryUser::HandOver(dir.path().toStdString());
    kvtest::AsOrdinaryUser::HandOver(file);
    bool written;
    {
        kvtest::AsOrdinaryUser user;
        written = platform::ProfileWriteInt(file, "Settings", "UndoBuf", 1);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(file), kHandEdited);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pm32.ini"});
}

TEST_F(Profile, AFileThatCannotBeReadIsNotOverwritten) {
    std::string notAFile = dir.filePath("folder.ini").toStdString();
    // A folder with a settings-file name cannot be read as a file. The write fails, the folder
    // stays, and reading it gives the default 7.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    EXPECT_FALSE(platform::ProfileWriteInt(notAFile, "Settings", "UndoBuf", 1));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(notAFile)).isDir());
    EXPECT_EQ(platform::ProfileReadInt(notAFile, "Settings", "UndoBuf", 7), 7);
}
