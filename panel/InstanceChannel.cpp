#include "panel/InstanceChannel.h"

#include <QLocalSocket>

namespace tw {
namespace {

constexpr QByteArrayView ShowRequest = "show\n";
constexpr int SendTimeoutMs = 500;

}  // namespace

QString InstanceSocketPath(const std::filesystem::path& lockPath) {
  std::filesystem::path socket = lockPath;
  socket.replace_extension(".socket");
  return QString::fromStdString(socket.string());
}

TInstanceServer::TInstanceServer(const QString& socketPath, QObject* parent) : QObject(parent) {
  QLocalServer::removeServer(socketPath);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &TInstanceServer::ReadRequests);
  server_.listen(socketPath);
}

void TInstanceServer::ReadRequests() {
  while (QLocalSocket* client = server_.nextPendingConnection()) {
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    const auto readRequest = [this, client] {
      if (client->readAll().contains(ShowRequest.trimmed())) emit ShowRequested();
    };
    connect(client, &QLocalSocket::readyRead, this, readRequest);
    if (client->bytesAvailable() > 0) readRequest();
  }
}

bool SendShowRequest(const QString& socketPath) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(SendTimeoutMs)) return false;
  socket.write(ShowRequest.data(), ShowRequest.size());
  const bool sent = socket.waitForBytesWritten(SendTimeoutMs);
  socket.disconnectFromServer();
  return sent;
}

}  // namespace tw
