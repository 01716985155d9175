#pragma once

#include <QProcessEnvironment>
#include <QString>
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
