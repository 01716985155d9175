/*
 * Creates a folder when it is missing, then checks it with lstat; returns an empty string when it
 * may be used, or a message naming the first check it failed.
 */
#include "app/private_folder.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

QString MakePrivateFolder(const QString& path, uid_t owner) {
    const QByteArray name = QFile::encodeName(path);
    // EEXIST is not a failure: an existing path goes on to the same checks as a new one.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("%1 cannot be created: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    // lstat examines a symbolic link itself, so a link to a folder fails the folder test.
    if (::lstat(name.constData(), &info) != 0)
        return QStringLiteral("%1 cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode)) return QStringLiteral("%1 is not a folder").arg(path);
    if (info.st_uid != owner)
        return QStringLiteral("%1 belongs to user %2, not %3").arg(path).arg(info.st_uid).arg(owner);
    // 077 covers every group and other bit; for example, mode 0750 leaves 050 and is refused.
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("%1 may be entered by other users (mode %2)")
            .arg(path)
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}
