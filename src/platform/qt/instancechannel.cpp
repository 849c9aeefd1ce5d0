#include "platform/qt/instancechannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

namespace platform::qt {

namespace {

constexpr const char* kAnswer = "OK\n";
// A request is a few paths; anything far longer is no client of ours.
constexpr qsizetype kMaximumRequestBytes = 1 << 20;
// A client that stops half-way does not keep its connection open for ever.
constexpr int kConnectionTimeoutMs = 10000;

QByteArray encodeLine(const QString& path) {
    QByteArray line = path.toUtf8();
    line.replace('%', "%25").replace('\r', "%0D").replace('\n', "%0A");
    return line;
}

} // namespace

namespace instancechannel {

QString ServerName(const QString& programFolder) {
    const QFileInfo folder(programFolder);
    QString path = folder.canonicalFilePath();
    if (path.isEmpty()) path = folder.absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("kiv-%1-%2")
        .arg(static_cast<qulonglong>(::getuid()))
        .arg(QString::fromLatin1(hash.toHex().left(24)));
}

QByteArray EncodeRequest(const QStringList& absolutePaths) {
    QByteArray request;
    for (const QString& path : absolutePaths)
        request += encodeLine(path) + '\n';
    return request + '\n';
}

bool DecodeRequest(QByteArray& buffer, QStringList& absolutePaths) {
    qsizetype end = 0;
    if (buffer.startsWith('\n'))
        end = 0;
    else if ((end = buffer.indexOf("\n\n")) < 0)
        return false;
    else
        ++end;
    absolutePaths.clear();
    for (const QByteArray& line : buffer.left(end).split('\n')) {
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(line));
        if (!line.isEmpty() && QDir::isAbsolutePath(path)) absolutePaths << path;
    }
    buffer.remove(0, end + 1);
    return true;
}

bool Hand(const QString& serverName, const QStringList& absolutePaths, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(EncodeRequest(absolutePaths));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
        answer += socket.readAll();
    }
    return answer.startsWith(kAnswer);
}

} // namespace instancechannel

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    // Only this user's starts may hand files to this user's instance.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::takeConnection);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString& serverName) {
    if (server_->listen(serverName)) return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError) return false;
    QLocalServer::removeServer(serverName);
    return server_->listen(serverName);
}

void InstanceServer::takeConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] { socket->abort(); });
        readFrom(socket);
    }
}

void InstanceServer::readFrom(QLocalSocket* socket) {
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    if (buffer.size() > kMaximumRequestBytes) {
        socket->abort();
        return;
    }
    QStringList paths;
    if (!instancechannel::DecodeRequest(buffer, paths)) {
        socket->setProperty("request", buffer);
        return;
    }
    // One request per connection: answer, then let the client go.
    socket->setProperty("request", QByteArray());
    socket->write(kAnswer);
    socket->disconnectFromServer();
    emit requested(paths);
}

} // namespace platform::qt
