// The editor as real processes: a second instance hands its file to the
// first and ends, and a killed instance does not block the next start.
// Each process runs offscreen and unattended (message boxes to a log).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <signal.h>
#include <sys/resource.h>

#include "editor_environment.h"
#include "test_support.h"

namespace {

const char* const kUnsupported = "\\n 是不支持的文件格式。";

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"run", "config", "work"}) ASSERT_TRUE(QDir(dir.path()).mkdir(sub));
        QFile::setPermissions(dir.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override {
        for (auto& process : processes)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(2000);
            }
    }

    // Starts the editor in the work directory with its own message log; its
    // standard error goes to ours unless the test reads it.
    // `fileSizeLimit`: the most bytes any file it writes may hold (0: none).
    QProcess* Launch(const QStringList& arguments, const QString& logName, bool readErrors = false,
                     rlim_t fileSizeLimit = 0) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(EditorEnvironment(dir, "offscreen", logName));
        process->setWorkingDirectory(dir.filePath("work"));
        process->setProcessChannelMode(readErrors ? QProcess::SeparateChannels
                                                  : QProcess::ForwardedErrorChannel);
        if (fileSizeLimit)
            process->setChildProcessModifier([fileSizeLimit] {
                rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        process->start(KAVOLT_EXECUTABLE, arguments);
        EXPECT_TRUE(process->waitForStarted(60000));
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    QString SocketPath() const { return dir.filePath("run/kavolt.socket"); }

    // Waits (at most 60 s) until the condition holds.
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }

    QStringList Log(const QString& name) const {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    bool Logged(const QString& name, const QString& path) const {
        return Log(name).contains("Kavolt\t" + path.toUpper() + kUnsupported);
    }

    QString WorkFile(const QString& name) const {
        QString path = dir.filePath("work/" + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("GIF89a");
        return path;
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProcessTest, SecondInstanceHandsItsFilesToTheFirst) {
    QProcess* first = Launch({"-e"}, "first.log");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(SocketPath()); }));

    // Without files: the second one only brings the first to the front.
    QProcess* empty = Launch({}, "empty.log");
    ASSERT_TRUE(empty->waitForFinished(60000));
    EXPECT_EQ(empty->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(empty->exitCode(), 0);

    // Relative names are made absolute by the sender; each is one document
    // (of a type no shipped plug-in reads).
    QString a = WorkFile("a b.xyz"), b = WorkFile("c.xyz");
    QProcess* second = Launch({"a b.xyz", "c.xyz"}, "second.log");
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(WaitFor([&] { return Logged("first.log", b); }));
    // Hand-overs are handled in order, so the empty one has opened nothing.
    EXPECT_EQ(Log("first.log"),
              QStringList({"Kavolt\t" + a.toUpper() + kUnsupported, "Kavolt\t" + b.toUpper() + kUnsupported}));
    EXPECT_TRUE(Log("second.log").isEmpty());
    EXPECT_TRUE(Log("empty.log").isEmpty());
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ProcessTest, KilledInstanceDoesNotBlockTheNextStart) {
    QProcess* crashed = Launch({"-e"}, "crashed.log");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(SocketPath()); }));
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished(60000));
    ASSERT_TRUE(QFileInfo::exists(SocketPath()));  // left behind
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("run/kavolt.lock")));

    QString path = WorkFile("next.xyz");
    QProcess* next = Launch({"next.xyz"}, "next.log");
    ASSERT_TRUE(WaitFor([&] { return Logged("next.log", path); }));
    EXPECT_EQ(next->state(), QProcess::Running);  // it is the first instance now
}

// Under a file size limit (ulimit -f) a write past it fails with an error
// the program handles; it does not end the program.
TEST_F(ProcessTest, AFileSizeLimitDoesNotEndTheProgram) {
    QProcess* first = Launch({"-e"}, "first.log", false, 64);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(SocketPath()); }));
    // Its message about this file is longer than the limit lets the log grow.
    QString name = QString(100, u'x') + ".xyz";
    WorkFile(name);
    QProcess* second = Launch({name}, "second.log");
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitCode(), 0);
    // The hand-over is answered at once; the message comes when the first
    // editor opens the file, cut at the limit.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(dir.filePath("first.log")).size() == 64; }))
        << "the message was not written as far as the limit lets it";
    // The program goes on: it opens the next file handed over, a picture
    // it then holds open.
    const QString next = dir.filePath("work/next.gif");
    QFile picture(next);
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray::fromHex("474946383961010001008000000000" "00ffffff2c0000000001000100000202" "4401003b"));
    picture.close();
    QProcess* third = Launch({"next.gif"}, "third.log");
    ASSERT_TRUE(third->waitForFinished(60000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return OpenFiles(first->processId()).contains(QFileInfo(next).canonicalFilePath()); }))
        << "the first editor did not open the next file";
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(QFileInfo(dir.filePath("first.log")).size(), 64);  // the log was cut at the limit
}

TEST_F(ProcessTest, StoppedFirstInstanceIsReportedAndKeepsNoFiles) {
    QProcess* first = Launch({"-e"}, "first.log");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(SocketPath()); }));
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGSTOP), 0);

    QString lost = WorkFile("lost.xyz");
    QProcess* second = Launch({"lost.xyz"}, "second.log", true);
    ASSERT_TRUE(second->waitForFinished(60000));  // the wait is bounded
    ::kill(pid_t(first->processId()), SIGCONT);
    const QString said = QString::fromLocal8Bit(second->readAllStandardError());
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second->exitCode(), 0) << "the second start said: " << said.toStdString();
    const QStringList told = Log("second.log");
    ASSERT_EQ(told.size(), 1) << "the second start said: " << said.toStdString();
    EXPECT_TRUE(told[0].contains(lost)) << told[0].toStdString();
    EXPECT_TRUE(said.contains(lost)) << said.toStdString();

    // Resumed, the first instance does not open what the user was told is
    // not open: the next hand-over is the first it handles.
    QString next = WorkFile("next.xyz");
    QProcess* third = Launch({"next.xyz"}, "third.log");
    ASSERT_TRUE(third->waitForFinished(60000));
    EXPECT_EQ(third->exitCode(), 0);
    ASSERT_TRUE(WaitFor([&] { return Logged("first.log", next); }));
    EXPECT_EQ(Log("first.log"), QStringList({"Kavolt\t" + next.toUpper() + kUnsupported}));
}

}  // namespace
