// Single instance inside one process: the lock, the socket names and the
// private folder, the first instance's side of a hand-over (the sender runs
// on a thread, as a second process would) and the box of a failed one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "app/private_folder.h"
#include "app/qt_translation.h"
#include "app/single_instance.h"
#include "app_fixture.h"
#include "platform/message_box.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apptest {
namespace {

// Runs the event loop until `done` holds or two seconds pass.
template <class F>
bool ProcessUntil(F done) {
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

TEST(SingleInstanceNames, RuntimeDirectoryOrAPrivateFolderOfTheTemporaryFolder) {
    QTemporaryDir dir, temp;
    ScopedEnv tmpdir("TMPDIR", temp.path().toUtf8());
    {
        ScopedEnv env("XDG_RUNTIME_DIR", dir.path().toUtf8());
        SingleInstance instance("kavolt");
        EXPECT_EQ(instance.LockPath(), dir.path() + "/kavolt.lock");
        EXPECT_EQ(instance.SocketPath(), dir.path() + "/kavolt.socket");
    }
    for (const char* value : {"", "relative/dir"}) {
        ScopedEnv env("XDG_RUNTIME_DIR", value);
        SingleInstance instance("kavolt");
        const QString folder = temp.path() + "/kavolt-" + QString::number(::getuid());
        EXPECT_EQ(instance.LockPath(), folder + "/kavolt.lock");
        EXPECT_EQ(instance.SocketPath(), folder + "/kavolt.socket");
    }
}

// What may serve as the user's own folder: made 0700 when missing, used as
// it is when it is a folder of the user that no one else may enter.
TEST(PrivateFolder, OnlyAFolderOfTheUserClosedToOthersIsUsed) {
    QTemporaryDir temp;
    const uid_t me = ::getuid();
    struct Case {
        const char* name;
        int mode;           // of the folder made first; -1: none, -2: a file
        const char* link;   // when set, the path is a link to this folder
        uid_t owner;
        bool used;
    } const cases[] = {
        {"missing", -1, nullptr, me, true},
        {"closed", 0700, nullptr, me, true},
        {"another owner's", 0700, nullptr, me + 1, false},
        {"open to all", 0755, nullptr, me, false},
        {"open to the group", 0770, nullptr, me, false},
        {"writable by others", 0703, nullptr, me, false},
        {"link to a closed one", -1, "closed", me, false},
        {"file", -2, nullptr, me, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = temp.filePath(c.name);
        if (c.mode >= 0) {
            ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.mode)), 0);
        } else if (c.mode == -2) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (c.link) {
            ASSERT_TRUE(QFile::link(temp.filePath(c.link), path));
        }
        const QString why = MakePrivateFolder(path, c.owner);
        EXPECT_EQ(why.isEmpty(), c.used) << why.toStdString();
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        if (c.mode == -1 && !c.link) {
            EXPECT_EQ(info.st_mode & 07777, 0700u);
        } else if (c.mode >= 0) {
            EXPECT_EQ(int(info.st_mode & 07777), c.mode);  // left as it was
        }
    }
}

// A folder another user made in the temporary folder under the program's
// name: the program runs on its own rather than listen or lock there.
TEST(SingleInstanceLock, AFolderOpenToOthersIsNotUsed) {
    QTemporaryDir temp;
    ScopedEnv tmpdir("TMPDIR", temp.path().toUtf8());
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    SingleInstance probe("kvtest");
    ASSERT_TRUE(QDir().mkdir(probe.Directory()));
    ASSERT_TRUE(QFile::setPermissions(probe.Directory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                             QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    SingleInstance first("kvtest");
    EXPECT_TRUE(first.Acquire());
    EXPECT_FALSE(first.IsListening());
    EXPECT_FALSE(first.Problem().isEmpty());
    EXPECT_TRUE(QDir(probe.Directory()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));

    // Its own folder serves as a runtime folder does.
    ASSERT_TRUE(QDir(probe.Directory()).removeRecursively());
    SingleInstance owner("kvtest");
    EXPECT_TRUE(owner.Acquire());
    EXPECT_TRUE(owner.IsListening());
    EXPECT_TRUE(owner.Problem().isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(probe.Directory()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    SingleInstance second("kvtest");
    EXPECT_FALSE(second.Acquire());
}

TEST(SingleInstanceLock, OneHolderAtATimeAndAStaleSocketIsReplaced) {
    QTemporaryDir dir;
    ScopedEnv env("XDG_RUNTIME_DIR", dir.path().toUtf8());
    {
        SingleInstance probe("kvtest");
        // A socket file left by an instance that was killed.
        QFile stale(probe.SocketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    auto first = std::make_unique<SingleInstance>("kvtest");
    ASSERT_TRUE(first->Acquire());
    EXPECT_TRUE(first->IsListening());
    SingleInstance second("kvtest");
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.IsFirst());
    first.reset();  // the lock goes with it
    SingleInstance third("kvtest");
    EXPECT_TRUE(third.Acquire());
    EXPECT_TRUE(third.IsListening());
}

TEST_F(AppTest, HandedOverFilesAreOpenedOneByOne) {
    ASSERT_TRUE(Start({"-e"}));
    app->GetMainFrame()->showMinimized();
    QString a = filesDir.filePath("a b.gif"), b = filesDir.filePath("c\nd.gif");
    QString longName = filesDir.filePath(QString(600, u'x') + ".gif");
    SingleInstance sender(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    ASSERT_EQ(sender.SocketPath(), app->GetSingleInstance()->SocketPath());

    bool delivered = false;
    std::thread client([&] { delivered = sender.HandOver({a, b, longName}) == SingleInstance::HandOverResult::Taken; });
    bool arrived = ProcessUntil([&] { return app->opened.size() == 3; });
    client.join();
    EXPECT_TRUE(delivered);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(app->opened, (std::vector<QString>{a, b, longName}));
    EXPECT_FALSE(app->GetMainFrame()->isMinimized());

    // No files: only to the front.
    app->opened.clear();
    app->GetMainFrame()->showMinimized();
    std::thread empty([&] { delivered = sender.HandOver({}) == SingleInstance::HandOverResult::Taken; });
    bool restored = ProcessUntil([&] { return !app->GetMainFrame()->isMinimized(); });
    empty.join();
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(restored);
    EXPECT_TRUE(app->opened.empty());
}

TEST_F(AppTest, BadMessagesAreDropped) {
    ASSERT_TRUE(Start({"-e"}));
    QString path = app->GetSingleInstance()->SocketPath();
    const QByteArray messages[] = {
        QByteArray("\xff\xff\xff\xff", 4),            // far too long
        QByteArray("\x00\x00\x00\x03xyz", 7),         // not a string list
    };
    for (const QByteArray& message : messages) {
        std::atomic<bool> finished{false};
        bool dropped = false;
        std::thread client([&] {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (socket.waitForConnected(1000)) {
                socket.write(message);
                socket.waitForBytesWritten(1000);
                // The first instance hangs up without an answer.
                dropped = (socket.state() == QLocalSocket::UnconnectedState ||
                           socket.waitForDisconnected(1500)) &&
                          socket.bytesAvailable() == 0;
            }
            finished = true;
        });
        ProcessUntil([&] { return finished.load(); });
        client.join();
        EXPECT_TRUE(dropped);
    }
    EXPECT_TRUE(app->opened.empty());
}

// Once the first editor's event loop is over (its main window closed, its
// end under way, which may wait seconds for the scanner's host), it takes no
// more files: a later start with a file is told no, waits for it to go and
// then runs on its own with the file, which the ending editor would have
// dropped.
TEST_F(AppTest, ALaterStartRunsOnItsOwnOnceTheEndingEditorHasGone) {
    instanceName = QStringLiteral("kavolt");  // met by the real editor
    ASSERT_TRUE(Start({"-e"}));
    ASSERT_TRUE(app->GetMainFrame()->close());
    app->ExitInstance();  // what follows the event loop
    const QString file = MakeFile("later.xyz");  // no plug-in reads it: its message shows the open
    QProcess later;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtimeDir.path());
    env.insert("XDG_CONFIG_HOME", configDir.path());
    env.insert("KAVOLT_MESSAGE_LOG", filesDir.filePath("later.log"));
    later.setProcessEnvironment(env);
    later.start(KAVOLT_EXECUTABLE, {file});
    ASSERT_TRUE(later.waitForStarted(60000));
    QByteArray said;
    QDeadlineTimer limit(60000);
    while (!said.contains("is ending") && later.state() == QProcess::Running && !limit.hasExpired()) {
        later.waitForReadyRead(100);
        said += later.readAllStandardError();
    }
    EXPECT_TRUE(said.contains("is ending")) << "the later start ended with status " << later.exitCode()
                                             << " and said: " << said.toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(app->opened.empty());
    EXPECT_TRUE(app->LeftOverFiles().isEmpty());

    app.reset();  // the first editor has gone
    const QByteArray opened = (QStringLiteral("Kavolt\t") + file.toUpper() + "\\n 是不支持的文件格式。").toUtf8();
    const auto logged = [&] {
        QFile log(filesDir.filePath("later.log"));
        return log.open(QIODevice::ReadOnly) && log.readAll().contains(opened);
    };
    EXPECT_TRUE(QTest::qWaitFor(logged, 60000)) << "the later start did not open its file";
    EXPECT_EQ(later.state(), QProcess::Running);
    later.kill();
    later.waitForFinished(60000);
}

// Files taken just before the end that the editor can no longer open, its
// main window closed (handed over as it closed, or still on their way to
// the event loop when it ended), are left for a new start (main() starts
// one with them), never dropped.
TEST_F(AppTest, FilesTakenAsTheEditorEndsAreLeftForANewStart) {
    for (const bool loopRanAfterTheClose : {true, false}) {
        SCOPED_TRACE(loopRanAfterTheClose ? "delivered after the close" : "not delivered");
        ASSERT_TRUE(Start({"-e"}));
        ASSERT_TRUE(app->GetMainFrame()->close());
        const QString file = MakeFile("late.gif");
        SingleInstance sender(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        SingleInstance::HandOverResult result{};
        std::thread client([&] { result = sender.HandOver({file}); });
        if (loopRanAfterTheClose) ProcessUntil([&] { return !app->LeftOverFiles().isEmpty(); });
        client.join();
        EXPECT_EQ(result, SingleInstance::HandOverResult::Taken);
        app->ExitInstance();
        EXPECT_EQ(app->LeftOverFiles(), QStringList{file});
        EXPECT_TRUE(app->opened.empty());
        app.reset();
    }
}

// A running editor that takes nothing (it holds the lock and has no socket):
// the second start's box has Qt's own button in the program's language.
TEST_F(AppTest, FailedHandOverBoxHasItsButtonTranslated) {
    KVT_REQUIRE_QT_TRANSLATION();
    SingleInstance names(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const int lock = ::open(QFile::encodeName(names.LockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    // The program's own box, answered by clicking its button.
    platform::MessageBoxService recorder = platform::SetMessageBoxService({});
    QStringList buttons;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->buttons().isEmpty()) return;
        for (QAbstractButton* button : box->buttons()) buttons << button->text();
        box->buttons().front()->click();
    });
    answer.start(10);
    EXPECT_FALSE(Start({MakeFile("a.gif")}));
    answer.stop();
    platform::SetMessageBoxService(recorder);
    ::close(lock);
    EXPECT_TRUE(app->HandOverFailed());
    EXPECT_EQ(buttons, QStringList{"确定"});
}

}  // namespace
}  // namespace apptest
