// One running editor per user.
//
// The first instance takes a per-user lock file and listens on a local
// socket, both named after the executable and kept in $XDG_RUNTIME_DIR, or,
// when that is not set, in a folder of the temporary folder that only the
// user may enter ("<name>-<uid>", made with mode 0700; one of another owner
// or open to others is not used, and the program then runs on its own). A
// later instance finds the lock taken, connects to the socket, hands over
// its arguments and ends.
//
// The socket is served by a thread of its own, so a first instance answers
// at once however long its event loop is busy (opening, saving or filtering
// a large image); the arguments wait in the event queue and reach the
// receiver when the loop is free again.
//
// The lock is an flock() lock, which the system drops when its process ends
// in any way, so a crashed instance never blocks the next start; the socket
// file it leaves behind is replaced by the next first instance.
//
// Message on the socket: a 4-byte big-endian length, then the argument list
// as a QDataStream-serialised QStringList. The answer is one byte 0x06; the
// sender that got it in time replies with one byte 0x04, and only then does
// the first instance open the arguments. A sender that gave up waiting
// (a stopped first instance) reports the failure, and its
// arguments are never opened later.
#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name`: the executable's file name.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR when it is an absolute path, else the private folder
    // "<temporary folder>/<name>-<uid>"; no final '/'.
    QString Directory() const { return directory_; }
    // "<directory>/<name>.lock" and "<directory>/<name>.socket".
    QString LockPath() const { return lockPath_; }
    QString SocketPath() const { return socketPath_; }

    // Takes the lock. True: this is the first instance (also when the lock
    // file cannot be made at all or the private folder is refused: the
    // program then runs on its own, and Problem() says why) and the socket
    // listens when it could be set up. False: another instance runs.
    bool Acquire();
    bool IsFirst() const { return first_; }
    bool IsListening() const { return listening_; }
    // Why this instance runs without a lock and socket; empty otherwise.
    QString Problem() const { return problem_; }

    // A later instance: connects to the first one (retrying while it is still
    // starting) and hands over the arguments. True when the first instance
    // acknowledged them within the time; false, and the arguments dropped,
    // otherwise.
    bool HandOver(const QStringList& arguments, int timeoutMs = 3000) const;

    // Called from the event loop with each argument list handed over.
    void SetReceiver(std::function<void(const QStringList&)> receiver);

    // Largest message accepted (bytes after the length).
    static constexpr quint32 kMaxMessageBytes = 16u << 20;

private:
    class Listener;

    void listen();
    void deliver(const QStringList& arguments);

    QString directory_;
    bool privateDirectory_ = false;
    QString lockPath_;
    QString socketPath_;
    int lockFd_ = -1;
    bool first_ = false;
    bool listening_ = false;
    QString problem_;
    QThread listenerThread_;
    Listener* listener_ = nullptr;  // lives in listenerThread_
    std::function<void(const QStringList&)> receiver_;
};
