#pragma once
// Helpers of the drop tests: a running panel over a data folder of its own, synthetic
// drags and drops onto a box window, small photos, and answering the next message box.
#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "imageio/ImageLoader.h"
#include "panel/AddedBox.h"
#include "panel/MainForm.h"
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

namespace tw::test {

// Runs handle on the next modal message box, once it is open.
inline void WhenBoxOpens(std::function<void(QMessageBox&)> handle) {
  QTimer::singleShot(0, [handle] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    handle(*box);
  });
}

inline std::unique_ptr<QMimeData> FileDrag(const QStringList& files) {
  auto mime = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& file : files) urls.append(QUrl::fromLocalFile(file));
  mime->setUrls(urls);
  return mime;
}

// Sends a drag over a point in window coordinates; true when the box takes it there.
inline bool DragOver(QWidget& box, QPoint at, const QMimeData& mime) {
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&box, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&box, &move);
  return move.isAccepted();
}

inline void DropFiles(QWidget& box, QPoint at, const QStringList& files) {
  const std::unique_ptr<QMimeData> mime = FileDrag(files);
  DragOver(box, at, *mime);
  QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&box, &drop);
}

// A box's child by its name prefix (FindChildByPrefix), of type T; a missing one ends the
// test program.
template <typename T>
T& Child(const QWidget& box, const char* prefix) {
  auto* child = qobject_cast<T*>(FindChildByPrefix(box, prefix));
  if (!child) qFatal("no child %s", prefix);
  return *child;
}

// count small PNG photos, each a different pattern.
inline QStringList MakePhotos(const TTempDir& dir, int count) {
  QStringList files;
  for (int i = 0; i < count; ++i) {
    const std::filesystem::path path = dir / ("photo" + std::to_string(i) + ".png");
    TIOParams io;
    SaveImageFile(MakePattern(24, 16, TPixelLayout::Rgb24, 7 + i), path, io);
    files.append(QString::fromStdString(path.string()));
  }
  return files;
}

// A panel over a data folder of its own (welcome notice and auto hide off), started
// afresh for every case with a fresh folder for its photos.
class TPanelWithHome {
 public:
  void StartHome() {
    QVERIFY(home_.isValid());
    qputenv("TARNWELL_HOME", home_.path().toUtf8());
    TIniFile ini(HomeFile("Tarnwell.ini"));
    ini.WriteBool("Window", "FirstTime", false);
    ini.WriteBool("Window", "AutoHide", false);
  }
  void StartPanel() {
    std::filesystem::remove(HomeFile("DontAskAgain.ini"));
    photos_ = std::make_unique<TTempDir>();
    panel_ = std::make_unique<TfmMain>();
    panel_->show();
  }
  void StopPanel() {
    panel_.reset();
    photos_.reset();
  }
  std::filesystem::path HomeFile(const std::string& name) const {
    return std::filesystem::path(home_.path().toStdString()) / name;
  }
  TfmMain& Panel() { return *panel_; }
  TBoxDispatch& Dispatch() { return panel_->Dispatch(); }
  const TTempDir& Photos() const { return *photos_; }
  void WaitIdle() { QTRY_COMPARE_WITH_TIMEOUT(Dispatch().Bridge().Running(), 0, 20000); }

 private:
  QTemporaryDir home_;
  std::unique_ptr<TfmMain> panel_;
  std::unique_ptr<TTempDir> photos_;
};

}  // namespace tw::test
