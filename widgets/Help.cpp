#include "widgets/Help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <functional>

namespace tw {
namespace {

// xdg-open waits for a browser it starts; a failure it reports later than this is the
// browser's own end, not a failure to open the page.
constexpr qint64 kOpenerVerdictMs = 10000;

QString PageName(int context) {
  switch (context) {
    case HelpContextPanel:
      return "panel.html";
    case HelpContextGettingStarted:
      return "getting-started.html";
    case HelpContextRedEyeFixer:
      return "red-eye.html";
    case HelpContextProcessor:
      return "processor.html";
    case HelpContextBoxType:
      return "box-settings.html";
    default:
      return "index.html";
  }
}

QStringList HelpFolders() {
  const QString programDir = QCoreApplication::applicationDirPath();
  return {programDir + "/help", programDir + "/../share/tarnwell/help", TW_SOURCE_HELP_DIR};
}

// A message box that does not block: the failure may be learnt while other work goes on.
void Tell(QWidget* parent, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Tarnwell"), text,
                              QMessageBox::Ok, parent);
  box->setObjectName("BrowserMissingBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->show();
}

// Opens the URL with the desktop's opener (xdg-open), or with Qt's own means where there
// is none; onFailure runs when nothing could open it, at once or once the opener says so.
void OpenExternally(const QUrl& url, std::function<void()> onFailure) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    if (!QDesktopServices::openUrl(url)) onFailure();
    return;
  }
  auto* process = new QProcess(QCoreApplication::instance());
  QElapsedTimer started;
  started.start();
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, onFailure](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     onFailure();
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::finished, process,
                   [process, onFailure, started](int exitCode, QProcess::ExitStatus status) {
                     const bool failed = status != QProcess::NormalExit || exitCode != 0;
                     if (failed && started.elapsed() < kOpenerVerdictMs) onFailure();
                     process->deleteLater();
                   });
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start(opener, {url.toString(QUrl::FullyEncoded)});
}

}  // namespace

QString HelpPagePath(int context) {
  const QString name = PageName(context);
  for (const QString& folder : HelpFolders()) {
    const QFileInfo page(QDir(folder), name);
    if (page.isFile()) return page.canonicalFilePath();
  }
  return {};
}

void ShowHelp(int context, QWidget* parent) {
  const QString page = HelpPagePath(context);
  if (page.isEmpty()) {
    Tell(parent, QStringLiteral("The help pages were not found. They are installed with "
                                "Tarnwell, in share/tarnwell/help under its install prefix."));
    return;
  }
  QPointer<QWidget> owner(parent);
  OpenExternally(QUrl::fromLocalFile(page), [owner, page] {
    Tell(owner, QStringLiteral("No web browser could be started to show the help.\n\n"
                               "The help page is here:\n") +
                    page);
  });
}

void OpenWebAddress(const QString& address, QWidget* parent) {
  QPointer<QWidget> owner(parent);
  OpenExternally(QUrl::fromUserInput(address), [owner, address] {
    Tell(owner, QStringLiteral("No web browser could be started.\n\nThe address is:\n") + address);
  });
}

}  // namespace tw
