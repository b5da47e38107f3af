// tarnwell: the panel. One instance per user; a second start brings the running panel back
// (from the tray or from its parking place at the edge) and ends at once.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "panel/InstanceChannel.h"
#include "panel/MainForm.h"
#include "panel/Settings.h"
#include "panel/Startup.h"
#include "platform/Error.h"
#include "platform/SingleInstance.h"

namespace {

int RunPanel(int argc, char** argv, const QString& socketPath, tw::TPlatformChoice platform,
             const QStringList& files) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarnwell");
  QApplication::setApplicationVersion(TW_VERSION);
  QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
  // Dialogs and notices close without ending the program; closing the panel ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  try {
    tw::StartSettings();
  } catch (const tw::TError& error) {
    QMessageBox::critical(nullptr, "Tarnwell", QString::fromStdString(error.what()));
    return 1;
  }
  if (platform == tw::TPlatformChoice::WaylandWindow)
    QMessageBox::warning(nullptr, "Tarnwell",
                         QString::fromStdString(tw::NoXWaylandMessage(platform)));

  tw::TfmMain panel;
  QObject::connect(&panel, &tw::TfmMain::PanelClosed, &app, &QApplication::quit);
  tw::TInstanceServer server(socketPath);
  QObject::connect(&server, &tw::TInstanceServer::ShowRequested, panel.Actions().actShow,
                   &QAction::trigger);
  // Queued: the editor's modal loop must not run inside the socket's signal.
  QObject::connect(
      &server, &tw::TInstanceServer::OpenRequested, &panel,
      [&panel](const QStringList& opened) { panel.Dispatch().OpenFilesInEditor(opened); },
      Qt::QueuedConnection);
  panel.show();
  if (!files.isEmpty())
    QTimer::singleShot(0, &panel, [&panel, files] { panel.Dispatch().OpenFilesInEditor(files); });
  return app.exec();
}

constexpr const char* kUsage =
    "Usage: tarnwell [--help] [--version] [Qt options] [FILE...]\n"
    "Starts the Tarnwell panel at the edge of the screen, or shows the one already running.\n"
    "FILEs open in the processor editor, which runs its recipe on them.\n"
    "Drop photos on its boxes to process them; tarnwell-cli runs the same engine without a\n"
    "display. Settings live in $TARNWELL_HOME, else ~/.config/tarnwell/.\n"
    "See man tarnwell for more.\n";

// --help and --version answer on standard output without starting the panel; false when
// the program should go on.
bool AnswerInfoOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tarnwell %s\n", TW_VERSION);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerInfoOption(argc, argv)) return 0;
  const tw::TPlatformChoice platform = tw::PreferXWayland(argc, argv);
  if (platform == tw::TPlatformChoice::WaylandWindow || platform == tw::TPlatformChoice::NoXWayland)
    std::fprintf(stderr, "tarnwell: %s\n", tw::NoXWaylandMessage(platform).c_str());
  if (platform == tw::TPlatformChoice::NoXWayland) return 1;
  try {
    const tw::TSingleInstance instance(std::filesystem::temp_directory_path());
    const QString socketPath = tw::InstanceSocketPath(instance.LockPath());
    const QStringList files = tw::FileArguments(argc, argv);
    if (!instance.IsFirst()) {
      const QCoreApplication app(argc, argv);
      tw::SendShowRequest(socketPath, files);
      return 0;
    }
    return RunPanel(argc, argv, socketPath, platform, files);
  } catch (const tw::TError& error) {
    std::fprintf(stderr, "tarnwell: %s\n", error.what());
    return 1;
  }
}
