// tw_drag_source FILE...: a window titled "Tarnwell drag source" that drags the given
// files (as a file manager does: text/uri-list) once the left button is pressed in it and
// the mouse moves, and prints "dropped" or "refused" on standard output when the drag
// ends. The end-to-end tests drive it with xdotool.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class TDragSource : public QWidget {
 public:
  explicit TDragSource(QStringList files) : files_(std::move(files)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressed_ = event->position().toPoint();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressed_).manhattanLength() <
        QApplication::startDragDistance())
      return;
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files_) urls.append(QUrl::fromLocalFile(file));
    mime->setUrls(urls);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("%s\n", action == Qt::IgnoreAction ? "refused" : "dropped");
    std::fflush(stdout);
  }

 private:
  QStringList files_;
  QPoint pressed_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TDragSource source(app.arguments().mid(1));
  source.setWindowTitle("Tarnwell drag source");
  source.setGeometry(100, 100, 200, 200);
  source.show();
  return app.exec();
}
