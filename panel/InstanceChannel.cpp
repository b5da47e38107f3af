/*
 * Carries file arguments from one process to another over a local socket. FileArguments picks the
 * paths from the command line, SendShowRequest encodes and sends them, and TInstanceServer
 * collects the bytes of each connection, then emits ShowRequested and, if there are paths,
 * OpenRequested. There is no length field: hanging up ends a request, so the sender must
 * disconnect.
 */
#include "panel/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSet>
#include <memory>

namespace tw {
namespace {

// A request is its word, then for "open" the paths, each ended by a NUL byte (a path may
// hold any other byte).
constexpr QByteArrayView ShowRequest = "show\n";
constexpr QByteArrayView OpenRequest = "open\n";
constexpr int SendTimeoutMs = 500;

QByteArray EncodeRequest(const QStringList& files) {
  if (files.isEmpty()) return ShowRequest.toByteArray();
  QByteArray request = OpenRequest.toByteArray();
  for (const QString& file : files) request += QFile::encodeName(file) + '\0';
  return request;
}

}  // namespace

QString InstanceSocketPath(const std::filesystem::path& lockPath) {
  std::filesystem::path socket = lockPath;
  socket.replace_extension(".socket");
  return QString::fromStdString(socket.string());
}

TInstanceServer::TInstanceServer(const QString& socketPath, QObject* parent) : QObject(parent) {
  // A socket file left behind by a process that crashed would make listen fail.
  QLocalServer::removeServer(socketPath);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &TInstanceServer::ReadRequests);
  server_.listen(socketPath);
}

// A request is whole when its sender hangs up.
void TInstanceServer::ReadRequests() {
  while (QLocalSocket* client = server_.nextPendingConnection()) {
    auto request = std::make_shared<QByteArray>();
    const auto read = [client, request] { *request += client->readAll(); };
    connect(client, &QLocalSocket::readyRead, this, read);
    connect(client, &QLocalSocket::disconnected, this, [this, client, request, read] {
      read();
      HandleRequest(*request);
      client->deleteLater();
    });
    // Bytes or the hang-up may have arrived before the slots were connected, and those signals do
    // not come again; this reads what is there and handles a client that is already gone.
    read();
    if (client->state() != QLocalSocket::ConnectedState) {
      HandleRequest(*request);
      client->deleteLater();
    }
  }
}

void TInstanceServer::HandleRequest(const QByteArray& request) {
  if (request.startsWith(ShowRequest.toByteArray())) {
    emit ShowRequested();
  } else if (request.startsWith(OpenRequest.toByteArray())) {
    QStringList files;
    // For paths a and b, each followed by NUL, split gives a, b and an empty piece after the last
    // NUL, which is dropped.
    for (const QByteArray& path : request.mid(OpenRequest.size()).split('\0'))
      if (!path.isEmpty()) files.append(QFile::decodeName(path));
    emit ShowRequested();
    if (!files.isEmpty()) emit OpenRequested(files);
  }
}

bool SendShowRequest(const QString& socketPath, const QStringList& files) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(SendTimeoutMs)) return false;
  const QByteArray request = EncodeRequest(files);
  socket.write(request);
  const bool sent = socket.waitForBytesWritten(SendTimeoutMs);
  socket.disconnectFromServer();
  return sent;
}

QStringList FileArguments(int argc, char** argv) {
  // Qt's own options that take a value (QGuiApplication's and QApplication's).
  static const QSet<QString> withValue = {
      "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
      "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-display",
      "-style",           "-stylesheet",         "-session",       "-qmljsdebugger"};
  QStringList files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const QString word = QFile::decodeName(argv[i]);
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && word.startsWith('-')) {
      // The value is skipped with its option: in "-style fusion a.png" only a.png is a file. After
      // "--" even a word like "-a.png" counts as a file.
      if (withValue.contains(word)) ++i;
    } else {
      // Made absolute, because the process that opens the file may have another working directory.
      files.append(QDir::current().absoluteFilePath(word));
    }
  }
  return files;
}

}  // namespace tw
