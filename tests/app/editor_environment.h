#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The environment of an editor a test starts as its own process: the given
// Qt platform, the test's own runtime and settings folders (so that it never
// hands its files to another run's editor) and its message boxes written to
// `logName` in the test's folder.
inline QProcessEnvironment EditorEnvironment(const QTemporaryDir& dir, const QString& platform,
                                             const QString& logName) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("KAVOLT_MESSAGE_LOG", dir.filePath(logName));
    return env;
}

// The files an editor process holds open (an open document keeps its file
// open), each by its canonical path.
inline QStringList OpenFiles(qint64 pid) {
    QStringList files;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System))
        files << QFile::symLinkTarget(fds.filePath(fd));
    return files;
}
