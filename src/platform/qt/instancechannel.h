#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace platform::qt {

// Lets a second start of the program hand its files to the instance that already runs on the
// same program folder, so that a file opened from a file manager or a shell lands in the
// window the operator works in instead of being refused.
//
// The conversation on the local socket: the client sends one line per absolute path (UTF-8,
// with '%', CR and LF written as %25, %0D and %0A), then an empty line; the server answers
// "OK" and a line end once it has taken the request. No paths at all asks the running instance
// only to come to the front.
namespace instancechannel {

// The socket name for a program folder: derived from the folder's canonical path and the
// user, so that two program folders (or two users) never talk to each other.
QString ServerName(const QString& programFolder);

// Hands `absolutePaths` to the instance serving `serverName`. True only when it answered that
// it took them; false at once when nobody listens (a lock held by a command or left behind),
// or after `timeoutMs` when the other side does not answer.
bool Hand(const QString& serverName, const QStringList& absolutePaths, int timeoutMs = 5000);

// The protocol's two halves, kept apart from the sockets so that they can be checked alone.
QByteArray EncodeRequest(const QStringList& absolutePaths);
// Takes the complete request off the front of `buffer`. False while the empty line that ends it
// is missing; lines that are no absolute path are dropped.
bool DecodeRequest(QByteArray& buffer, QStringList& absolutePaths);

} // namespace instancechannel

// The running instance's end: listens while it exists and reports each complete request.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;
    // Starts listening under `serverName`. The caller holds the instance lock, so a socket left
    // under that name can only be a dead instance's and is replaced.
    bool listen(const QString& serverName);

signals:
    // Another start asks for these files to be opened (none: to come to the front).
    void requested(const QStringList& absolutePaths);

private:
    void takeConnection();
    void readFrom(QLocalSocket* socket);

    QLocalServer* server_;
};

} // namespace platform::qt
