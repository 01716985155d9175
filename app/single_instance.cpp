#include "app/single_instance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/private_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char kAck = 0x06;
constexpr char kGo = 0x04;
constexpr char kRefused = 0x15;
constexpr int kRetryMs = 25;
constexpr int kGoWriteMs = 500;
// How long an ending instance waits for the go-ahead of senders it has
// answered (they send it as soon as they read the answer).
constexpr int kGoWaitMs = 2 * kGoWriteMs;

QByteArray encode(const QStringList& arguments) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << arguments;
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), message.data());
    return message + payload;
}

// -1: not complete yet, 0: bad message, 1: complete (`arguments` filled).
int decode(const QByteArray& buffer, QStringList* arguments) {
    if (buffer.size() < 4) return -1;
    quint32 size = qFromBigEndian<quint32>(buffer.constData());
    if (size > SingleInstance::kMaxMessageBytes) return 0;
    if (quint64(buffer.size()) < 4 + quint64(size)) return -1;
    QDataStream in(buffer.mid(4, qsizetype(size)));
    in.setVersion(QDataStream::Qt_6_0);
    in >> *arguments;
    return in.status() == QDataStream::Ok ? 1 : 0;
}

}  // namespace

// Serves the socket on the listener thread: answers each hand-over at once
// and passes the arguments the sender confirmed to the owner, which gives
// them to its receiver on its own thread.
class SingleInstance::Listener : public QObject {
public:
    explicit Listener(SingleInstance* owner) : owner_(owner) {}

    bool Listen(const QString& path) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        // The caller holds the lock, so a socket file that is there was left
        // by an instance that ended without removing it.
        QLocalServer::removeServer(path);
        if (!server_->listen(path)) return false;
        connect(server_, &QLocalServer::newConnection, this, &Listener::acceptConnections);
        return true;
    }

private:
    void acceptConnections() {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
                // A sender that went without its go-ahead: nothing of it is
                // opened.
                if (socket->property("kvAcknowledged").toBool()) {
                    socket->setProperty("kvAcknowledged", false);
                    owner_->settle(nullptr);
                }
                socket->deleteLater();
            });
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            if (socket->bytesAvailable() > 0) readFrom(socket);
        }
    }

    void readFrom(QLocalSocket* socket) {
        QByteArray buffer = socket->property("kvBuffer").toByteArray() + socket->readAll();
        if (socket->property("kvAcknowledged").toBool()) {
            // The sender's word that it took the answer: only now are the
            // arguments ours to open. A sender that gave up before it saw the
            // answer never sends it, and its arguments are dropped.
            if (buffer.isEmpty()) return;
            const bool go = buffer.at(0) == kGo;
            const QStringList arguments = socket->property("kvArguments").toStringList();
            socket->setProperty("kvBuffer", QByteArray());
            socket->setProperty("kvAcknowledged", false);
            owner_->settle(go ? &arguments : nullptr);
            socket->disconnectFromServer();
            return;
        }
        QStringList arguments;
        int state = decode(buffer, &arguments);
        if (state < 0) {
            socket->setProperty("kvBuffer", buffer);
            return;
        }
        if (state == 0) {
            socket->setProperty("kvBuffer", QByteArray());
            socket->abort();
            return;
        }
        if (!owner_->acknowledge()) {
            // Ending: the sender runs on its own once this instance is gone.
            socket->setProperty("kvBuffer", QByteArray());
            socket->write(&kRefused, 1);
            socket->flush();
            socket->disconnectFromServer();
            return;
        }
        const qsizetype used = 4 + qsizetype(qFromBigEndian<quint32>(buffer.constData()));
        socket->setProperty("kvBuffer", buffer.mid(used));
        socket->setProperty("kvArguments", arguments);
        socket->setProperty("kvAcknowledged", true);
        socket->write(&kAck, 1);
        socket->flush();
        if (buffer.size() > used) readFrom(socket);
    }

    // The owner stops this thread before it goes.
    SingleInstance* const owner_;
    QLocalServer* server_ = nullptr;
};

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent) {
    directory_ = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (directory_.isEmpty() || !QDir::isAbsolutePath(directory_)) {
        // The temporary folder is shared by every local user: the files go
        // into a folder of this user's own.
        directory_ = QDir::tempPath() + QStringLiteral("/%1-%2").arg(name).arg(::getuid());
        privateDirectory_ = true;
    }
    directory_ = QDir::cleanPath(directory_);
    lockPath_ = directory_ + u'/' + name + QStringLiteral(".lock");
    socketPath_ = directory_ + u'/' + name + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() {
    if (listener_) {
        // The listener and its sockets are deleted on their own thread as it
        // ends; the socket file goes with the server.
        listenerThread_.quit();
        listenerThread_.wait();
    }
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool SingleInstance::Acquire() {
    if (first_) return true;
    first_ = true;  // unless another instance holds the lock
    if (privateDirectory_) {
        problem_ = MakePrivateFolder(directory_, ::getuid());
        if (!problem_.isEmpty()) return true;  // run on our own, without hand-over
    }
    QByteArray path = QFile::encodeName(lockPath_);
    lockFd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        problem_ = QStringLiteral("%1 cannot be made: %2").arg(lockPath_, QString::fromLocal8Bit(std::strerror(errno)));
        return true;  // run on our own, without hand-over
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        first_ = false;
        return false;
    }
    listen();
    return true;
}

void SingleInstance::listen() {
    listener_ = new Listener(this);
    listener_->moveToThread(&listenerThread_);
    connect(&listenerThread_, &QThread::finished, listener_, &QObject::deleteLater);
    listenerThread_.setObjectName(QStringLiteral("hand-over listener"));
    listenerThread_.start();
    Listener* listener = listener_;
    const QString path = socketPath_;
    QMetaObject::invokeMethod(
        listener, [listener, path] { return listener->Listen(path); }, Qt::BlockingQueuedConnection,
        &listening_);
}

bool SingleInstance::AcquireWithin(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!Acquire()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(kRetryMs);
    }
    return true;
}

bool SingleInstance::acknowledge() {
    QMutexLocker lock(&handedMutex_);
    if (!taking_) return false;
    ++unsettled_;
    return true;
}

void SingleInstance::settle(const QStringList* arguments) {
    QMutexLocker lock(&handedMutex_);
    --unsettled_;
    settled_.wakeAll();
    if (!arguments) return;
    taken_.push_back(*arguments);
    // Given to the receiver when the owner's event loop is free.
    if (taking_) QMetaObject::invokeMethod(this, [this] { deliverTaken(); }, Qt::QueuedConnection);
}

void SingleInstance::deliverTaken() {
    std::vector<QStringList> taken;
    {
        QMutexLocker lock(&handedMutex_);
        if (!taking_) return;
        taken.swap(taken_);
    }
    for (const QStringList& arguments : taken)
        if (receiver_) receiver_(arguments);
}

void SingleInstance::StopTaking() {
    QMutexLocker lock(&handedMutex_);
    taking_ = false;
}

std::vector<QStringList> SingleInstance::TakeUndelivered() {
    QMutexLocker lock(&handedMutex_);
    QDeadlineTimer deadline(kGoWaitMs);
    while (unsettled_ > 0 && settled_.wait(&handedMutex_, deadline)) {
    }
    return std::exchange(taken_, {});
}

namespace {

// A hand-over that ended without its answer: the first instance hung up
// (it is going) or kept silent (it is stopped).
SingleInstance::HandOverResult unanswered(const QLocalSocket& socket) {
    return socket.state() == QLocalSocket::ConnectedState ? SingleInstance::HandOverResult::NoAnswer
                                                          : SingleInstance::HandOverResult::Refused;
}

}  // namespace

SingleInstance::HandOverResult SingleInstance::HandOver(const QStringList& arguments, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) break;
        socket.abort();
        // A starting first instance listens before the retries are over.
        if (deadline.hasExpired()) return HandOverResult::Unreachable;
        QThread::msleep(kRetryMs);
    }
    socket.write(encode(arguments));
    while (socket.bytesToWrite() > 0)
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            return unanswered(socket);
    while (socket.bytesAvailable() < 1)
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return unanswered(socket);
    char answer = 0;
    if (socket.read(&answer, 1) != 1 || answer != kAck) return HandOverResult::Refused;
    // The answer came in time: tell the first instance to go ahead. The one
    // byte goes out at once on a local socket; a byte that cannot be sent is
    // dropped with the socket, and the files with it.
    socket.write(&kGo, 1);
    socket.flush();
    if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(kGoWriteMs)) return unanswered(socket);
    socket.disconnectFromServer();
    return HandOverResult::Taken;
}

void SingleInstance::SetReceiver(std::function<void(const QStringList&)> receiver) {
    receiver_ = std::move(receiver);
}
