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
//
// A first instance that is ending (its event loop is over) takes no more
// arguments: it answers 0x15, or hangs up as it goes, and the later instance
// waits for the lock and runs on its own. Arguments it acknowledged before
// and could not give to its receiver any more stay with it
// (TakeUndelivered).
#pragma once

#include <functional>
#include <vector>

#include <QMutex>
#include <QWaitCondition>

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

    // Acquire, tried again until it succeeds or `timeoutMs` pass: a later
    // instance waits so for an ending first one, whose lock goes with its
    // process.
    bool AcquireWithin(int timeoutMs);

    // What became of a hand-over.
    enum class HandOverResult {
        Taken,        // the first instance acknowledged the arguments in time
        Refused,      // it is ending (it said so, or hung up)
        Unreachable,  // no connection within the time (it does not listen,
                      // or has just stopped listening as it ends)
        NoAnswer,     // it did not answer in time (it is stopped)
    };
    // A later instance: connects to the first one (retrying while it is still
    // starting) and hands over the arguments; unless they were taken, they
    // are dropped.
    HandOverResult HandOver(const QStringList& arguments, int timeoutMs = 3000) const;

    // Called from the event loop with each argument list handed over.
    void SetReceiver(std::function<void(const QStringList&)> receiver);
    // The first instance's event loop is over: from now on hand-overs are
    // refused, and none is given to the receiver any more.
    void StopTaking();
    // The argument lists acknowledged before StopTaking that the receiver
    // never had, in order (after waiting a moment for the go-ahead of a
    // sender that had its answer). Each is returned once.
    std::vector<QStringList> TakeUndelivered();

    // Largest message accepted (bytes after the length).
    static constexpr quint32 kMaxMessageBytes = 16u << 20;

private:
    class Listener;

    void listen();
    // On the listener's thread. Whether a complete message is acknowledged
    // (false: the instance is ending); then the sender's go-ahead, or its
    // going without one, settles it.
    bool acknowledge();
    void settle(const QStringList* arguments);
    // On the owner's thread: the settled argument lists to the receiver.
    void deliverTaken();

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

    // Shared with the listener's thread.
    QMutex handedMutex_;
    QWaitCondition settled_;
    bool taking_ = true;
    int unsettled_ = 0;  // acknowledged, the sender's go-ahead not yet in
    std::vector<QStringList> taken_;  // settled, not yet delivered
};
