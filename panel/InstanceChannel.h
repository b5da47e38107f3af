#pragma once
// How a second start reaches the running panel: a local socket beside the single-instance
// lock. The second start sends one request and ends: "show" brings the panel back, "open"
// with file paths ("Open with Tarnwell" from a file manager) also opens them in the
// processor editor.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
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
  void OpenRequested(const QStringList& files);

 private:
  void ReadRequests();
  void HandleRequest(const QByteArray& request);

  QLocalServer server_;
};

// Run by a second instance: sends the request, waiting at most a moment. False when no
// running panel answered. With files, the panel opens them (absolute paths).
bool SendShowRequest(const QString& socketPath, const QStringList& files = {});

// The files named on tarnwell's command line, made absolute: the words that are not
// options, the values of Qt's options left out; "--" ends the options.
QStringList FileArguments(int argc, char** argv);

}  // namespace tw
