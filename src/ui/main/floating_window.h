#pragma once
// A small window of its own floating over the main window during a drag (the drop line,
// the ghost): it never takes the mouse or the focus and never activates. A plain QtGui
// window rather than a top-level widget: a drag moves it at every movement, and a widget
// window goes through the widget's whole top-level machinery (geometry, expose, repaint
// manager) for each move. Its picture is kept in its backing store and painted again only
// when it changes: a move that exposes the window only shows the kept picture again.
#include <QBackingStore>
#include <QColor>
#include <QPixmap>
#include <QWindow>

class QPainter;
class QWidget;

namespace kelmarin {

class FloatingWindow : public QWindow {
 public:
  explicit FloatingWindow(Qt::WindowFlags extra = {});

  // Kept above `master`'s window: called again whenever that window may have changed.
  void set_master(QWidget* master);
  // The solid fill a window without a face of its own shows.
  void set_color(const QColor& color);
  QColor color() const { return color_; }
  // The picture changed: painted again, now if shown, else at its next showing.
  void update();
  // What the window shows, as a widget's grab would give it.
  QPixmap grab();

 protected:
  bool event(QEvent* event) override;
  void exposeEvent(QExposeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  virtual void paint(QPainter& p);

 private:
  // Paints the picture anew when it is stale, then shows it.
  void render();

  QBackingStore store_;
  QColor color_;
  bool stale_ = true;
  qreal painted_ratio_ = 0;
};

}  // namespace kelmarin
