// The test binary's own X server and window manager end with it, however
// it ends: here it is killed outright, as ctest kills a binary that ran
// over its time.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "test_support.h"
#include "x_session.h"

namespace kvtest {
namespace {

// The test runs this binary again as its child, which writes the process
// ids of its own session to the file named in KVT_SESSION_PIDS and kills
// itself; this run then waits for those processes to end.
TEST(XSessionTest, ItsServerAndWindowManagerEndWithTheKilledTestBinary) {
    KVT_REQUIRE_X();
    const QString childFile = qEnvironmentVariable("KVT_SESSION_PIDS");
    if (!childFile.isEmpty()) {
        QFile file(childFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(RunXSession().ServerPid()) + ' ' +
                       QByteArray::number(RunXSession().WindowManagerPid()));
        file.close();
        kill(getpid(), SIGKILL);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pids"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KVT_SESSION_PIDS"), path);
    child.setProcessEnvironment(environment);
    // No pipes: what the child's session inherits must not hold us up.
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=XSessionTest.ItsServerAndWindowManagerEndWithTheKilledTestBinary")});
    ASSERT_TRUE(WaitUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> pids = file.readAll().split(' ');
    ASSERT_EQ(pids.size(), 2);
    const pid_t server = pids[0].toInt(), manager = pids[1].toInt();
    ASSERT_GT(server, 0);
    ASSERT_GT(manager, 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(server); })) << "Xvfb " << server << " lives on";
    EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(manager); })) << "openbox " << manager << " lives on";
}

}  // namespace
}  // namespace kvtest
