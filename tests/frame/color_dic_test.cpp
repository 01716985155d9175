/*
 * Checks how ColorDicFile loads, edits and saves a colour dictionary: lines of a name and four
 * numbers separated by commas, ended by CRLF, with a 0x1a marker after the last line.
 * ParseColorDic and FormatColorDicLine are also checked on their own. The fixture gives each test
 * a program directory and a user directory, where the user copy sits under kavolt/. It gathers the
 * texts of recorded message boxes. Loading prefers the user's copy. Saving falls back to the
 * user's file when the program copy cannot be written, and when every save fails the edits are
 * kept and one "无法打开" message is shown.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "frame/color_dic.h"
#include "platform/message_box_recorder.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/ordinary_user.h"

namespace {

class ColorDicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test when either temporary directory could not be made, before any path is
        // built from it.
        ASSERT_TRUE(program.isValid() && user.isValid());
        // The kavolt/ folder of the user directory does not exist yet; the tests that save there
        // without calling Write show that SaveColorDic makes it itself.
        dic.SetDirectories(program.path() + "/", user.path() + "/kavolt/");
    }
    // The read-only test leaves the program folder at 0500, so its owner rights are put back here
    // before the temporary directory removes its contents.
    void TearDown() override { chmod(QFile::encodeName(program.path()).constData(), 0700); }
    QString programFile() const { return program.filePath("COLOR.DIC"); }
    QString userFile() const { return user.filePath("kavolt/COLOR.DIC"); }
    // mkpath makes missing parents such as kavolt/. An ASSERT inside this void helper returns only
    // from the helper, not from the test.
    static void Write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns "<missing>" for an absent file, so it can never equal any expected content.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& r : boxes.Requests()) t.push_back(r.text);
        return t;
    }

    QTemporaryDir program, user;
    platform::MessageBoxRecorder boxes;
    ColorDicFile dic;
};

// The marker alone gives no entries and an unmodified dictionary; saving one entry writes its
// line, CRLF, then the marker.
TEST_F(ColorDicTest, MarkerOnlyLoadsEmptyAndOneEntrySavesOneLine) {
    Write(programFile(), "\x1a");
    ASSERT_EQ(dic.LoadColorDic(), 1);
    EXPECT_TRUE(dic.Entries().empty());
    EXPECT_FALSE(dic.IsModified());
    ASSERT_TRUE(dic.AddEntry({QStringLiteral("橙"), 255, 165, 0, 0}));
    EXPECT_TRUE(dic.IsModified());
    ASSERT_EQ(dic.SaveColorDic(), 1);
    EXPECT_FALSE(dic.IsModified());
    EXPECT_EQ(Read(programFile()), QByteArray("橙,255,165,0,0\r\n\x1a"));
}

// Both the end of the data and the marker stop reading. Bytes after the marker are dropped on
// save. A last line without CRLF is written back without one. Lines that give no entry ("bad
// line", and the one with 300) still come back verbatim: three lines, one entry.
TEST_F(ColorDicTest, EndOfDataCountsAsTheMarker) {
    struct Case {
        QByteArray file;
        size_t entries;
        QByteArray saved;
    } cases[] = {
        {"", 0, "\x1a"},
        {"a,1,2,3,4\r\nb,5,6,7,8\r\n", 2, "a,1,2,3,4\r\nb,5,6,7,8\r\n\x1a"},
        {"a,1,2,3,4\r\n\x1a" "after,9,9,9,9\r\n", 1, "a,1,2,3,4\r\n\x1a"},
        {"a,1,2,3,4", 1, "a,1,2,3,4\x1a"},
        {"bad line\r\nc,300,0,0,0\r\nd,1,2,3,4\r\n\x1a", 1, "bad line\r\nc,300,0,0,0\r\nd,1,2,3,4\r\n\x1a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        Write(programFile(), c.file);
        // The same dic is loaded once per case; the counts show each load replaces the earlier
        // entries.
        ASSERT_EQ(dic.LoadColorDic(), 1);
        EXPECT_EQ(dic.Entries().size(), c.entries);
        ASSERT_EQ(dic.SaveColorDic(), 1);
        EXPECT_EQ(Read(programFile()), c.saved);
    }
}

// Names of odd bytes: each entry read keeps a name, and is written back as
// one line that reads the same.
TEST(ColorDicText, EveryEntryHasAName) {
    // A lead byte cut short decodes to U+FFFD. Byte-order marks are skipped, and a name made only
    // of them gives no entry.
    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<QString> names;
    } cases[] = {
        {"GBK cut short", "\xBA,112,160,255,0\r\n\x1a", {QStringLiteral("\uFFFD")}},
        {"GBK cut short after a character", "\xBA\xEC\xC9,1,2,3,4\r\n", {QStringLiteral("红\uFFFD")}},
        {"the file's byte-order mark", "\xEF\xBB\xBF" "a,1,2,3,4\r\n", {QStringLiteral("a")}},
        {"a byte-order mark alone is no name", "\xEF\xBB\xBF,0,0,0,0\r\nb,1,2,3,4\r\n", {QStringLiteral("b")}},
        {"nor are two", "c,1,2,3,4\r\n\xEF\xBB\xBF\xEF\xBB\xBF,0,0,0,0\r\n", {QStringLiteral("c")}},
        {"marks before a name", "\xEF\xBB\xBF\xEF\xBB\xBF" "d,1,2,3,4\r\n", {QStringLiteral("d")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ColorDicEntry> entries = ParseColorDic(c.bytes);
        ASSERT_EQ(entries.size(), c.names.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].name, c.names[i]);
            // Formatting an entry and parsing it again must give the same name, U+FFFD included.
            std::vector<ColorDicEntry> again = ParseColorDic(FormatColorDicLine(entries[i]));
            ASSERT_EQ(again.size(), 1u);
            EXPECT_EQ(again[0].name, c.names[i]);
        }
    }
}

// Deleting index 1 of three removes only the "b" line. Index 5 is past the end and is refused. A
// name holding a comma is refused, since it would split the fields.
TEST_F(ColorDicTest, DeleteRemovesOneLine) {
    Write(programFile(), "a,1,2,3,4\r\nb,5,6,7,8\r\nc,9,9,9,9\r\n\x1a");
    ASSERT_EQ(dic.LoadColorDic(), 1);
    ASSERT_TRUE(dic.DeleteEntry(1));
    EXPECT_TRUE(dic.IsModified());
    EXPECT_EQ(dic.Bytes(), QByteArray("a,1,2,3,4\r\nc,9,9,9,9\r\n\x1a"));
    EXPECT_FALSE(dic.DeleteEntry(5));
    EXPECT_FALSE(dic.AddEntry({QStringLiteral("a,b"), 1, 1, 1, 1}));
}

// With no file, load returns 0 and shows one message; the later save also returns 0 but adds no
// second box.
TEST_F(ColorDicTest, MissingFileIsReported) {
    EXPECT_EQ(dic.LoadColorDic(), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"COLOR.DIC 找不到"});
    EXPECT_EQ(dic.SaveColorDic(), 0);  // no block: nothing to write, no message
    EXPECT_EQ(boxes.Count(), 1u);
}

// The user's copy hides the program's. The save goes back to the user's file and leaves the
// program copy byte for byte as it was.
TEST_F(ColorDicTest, UsersCopyComesFirstAndIsWhereItIsSaved) {
    Write(programFile(), "program,1,1,1,1\r\n\x1a");
    Write(userFile(), "user,2,2,2,2\r\n\x1a");
    ASSERT_EQ(dic.LoadColorDic(), 1);
    ASSERT_EQ(dic.Entries().size(), 1u);
    EXPECT_EQ(dic.Entries()[0].name, "user");
    ASSERT_TRUE(dic.AddEntry({QStringLiteral("new"), 3, 3, 3, 3}));
    ASSERT_EQ(dic.SaveColorDic(), 1);
    EXPECT_EQ(Read(userFile()), QByteArray("user,2,2,2,2\r\nnew,3,3,3,3\r\n\x1a"));
    EXPECT_EQ(Read(programFile()), QByteArray("program,1,1,1,1\r\n\x1a"));
}

// An installed program: neither its folder nor its copy is the user's to
// write.
TEST_F(ColorDicTest, ReadOnlyProgramDirectoryFallsBackToTheUsersFile) {
    Write(programFile(), "a,1,2,3,4\r\n\x1a");
    ASSERT_EQ(dic.LoadColorDic(), 1);
    for (const QString& path : {program.path(), programFile(), user.path()})
        kvtest::AsOrdinaryUser::HandOver(QFile::encodeName(path).toStdString());
    // 0444 on the copy and 0500 on its folder leave neither writable through permission bits;
    // TearDown restores the folder to 0700.
    ASSERT_EQ(chmod(QFile::encodeName(programFile()).constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(program.path()).constData(), 0500), 0);
    ASSERT_TRUE(dic.AddEntry({QStringLiteral("b"), 5, 6, 7, 8}));
    {
        // Inside this scope the save still returns 1, by writing the user's file.
        kvtest::AsOrdinaryUser as;
        ASSERT_EQ(dic.SaveColorDic(), 1);
    }
    EXPECT_EQ(Read(programFile()), QByteArray("a,1,2,3,4\r\n\x1a"));
    EXPECT_EQ(Read(userFile()), QByteArray("a,1,2,3,4\r\nb,5,6,7,8\r\n\x1a"));
    // The next start reads the user's copy.
    ColorDicFile again;
    again.SetDirectories(program.path() + "/", user.path() + "/kavolt/");
    ASSERT_EQ(again.LoadColorDic(), 1);
    EXPECT_EQ(again.Entries().size(), 2u);
}

// The same for any user: the program's copy cannot be replaced because a
// directory has taken its name.
TEST_F(ColorDicTest, UnwritableProgramCopyFallsBackToTheUsersFile) {
    Write(programFile(), "a,1,2,3,4\r\n\x1a");
    ASSERT_EQ(dic.LoadColorDic(), 1);
    ASSERT_TRUE(QFile::remove(programFile()));
    ASSERT_TRUE(QDir().mkdir(programFile()));
    ASSERT_TRUE(dic.AddEntry({QStringLiteral("b"), 5, 6, 7, 8}));
    ASSERT_EQ(dic.SaveColorDic(), 1);
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_EQ(Read(userFile()), QByteArray("a,1,2,3,4\r\nb,5,6,7,8\r\n\x1a"));
}

TEST_F(ColorDicTest, NowhereToWriteKeepsTheEditsAndSaysSo) {
    // A user directory that cannot be made (a file stands in its way) and a
    // program directory that is not a directory at all.
    Write(programFile(), "a,1,2,3,4\r\n\x1a");
    ASSERT_EQ(dic.LoadColorDic(), 1);
    Write(user.filePath("blocker"), "x");
    // The program path runs through the file COLOR.DIC and the user path through the file
    // "blocker", so neither directory can be used.
    dic.SetDirectories(program.filePath("COLOR.DIC") + "/", user.filePath("blocker") + "/");
    ASSERT_TRUE(dic.AddEntry({QStringLiteral("b"), 5, 6, 7, 8}));
    EXPECT_EQ(dic.SaveColorDic(), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"COLOR.DIC 无法打开"});
    EXPECT_TRUE(dic.IsModified());
    EXPECT_EQ(dic.Entries().size(), 2u);
}

// A write the file-size limit cuts short keeps the old file and tells so.
TEST_F(ColorDicTest, WriteCutShortKeepsTheOldFile) {
    Write(programFile(), "a,1,2,3,4\r\n\x1a");
    ASSERT_EQ(dic.LoadColorDic(), 1);
    // Each line is at least 15 bytes, so 100 of them pass the 512-byte limit well before the end.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(dic.AddEntry({QStringLiteral("颜色%1").arg(i), 1, 2, 3, 4}));
    // The write is cut short, yet the old file stays whole and the dictionary stays modified.
    const int result = kvtest::WithFileSizeLimit(512, [&] { return dic.SaveColorDic(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"COLOR.DIC 无法打开"});
    EXPECT_EQ(Read(programFile()), QByteArray("a,1,2,3,4\r\n\x1a"));
    EXPECT_TRUE(dic.IsModified());
}

}  // namespace
