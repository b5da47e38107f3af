#pragma once
// How a second start reaches the running panel: a local socket beside the single-instance
// lock. The second start sends one "show" request and ends; the running panel shows
// itself.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <filesystem>

namespace tw {

// The socket's path for a lock file: same folder, ".socket" in place of ".lock".
QString InstanceSocketPath(const std::filesystem::path& lockPath);

// Run by the first instance, which holds the lock, so a socket left over by a crashed
// run is safely replaced.
class TInstanceServer : public QObject {
  Q_OBJECT

 public:
  TInstanceServer(const QString& socketPath, QObject* parent = nullptr);
  bool IsListening() const { return server_.isListening(); }

 signals:
  void ShowRequested();

 private:
  void ReadRequests();

  QLocalServer server_;
};

// Run by a second instance: sends the request, waiting at most a moment. False when no
// running panel answered.
bool SendShowRequest(const QString& socketPath);

}  // namespace tw
