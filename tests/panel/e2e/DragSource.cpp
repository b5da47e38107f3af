// tw_drag_source FILE...: a window titled "Tarnwell drag source" that drags the given
// files (as a file manager does: text/uri-list) once the left button is pressed in it and
// the mouse moves. The end-to-end drop test drives it with xdotool.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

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
    drag->exec(Qt::CopyAction);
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
