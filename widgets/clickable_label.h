#pragma once
// A label (text or bitmap) that reports presses and clicks: the clickable part
// of every skinned control. Qt delivers no mouse events to a disabled widget,
// so a disabled label neither clicks nor shows a press effect.
#include <QLabel>
#include <cstdint>

namespace tavro {

class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ClickableLabel(QWidget* parent);

  // Emits pressed(), released() and clicked() as a mouse click would, if the
  // label is enabled. For tests and for keyboard activation.
  void click();
  // The same for a click made on `seen` (a press that waited, a key that
  // waited): clickedCaption() reads it.
  void clickAsSeen(const QString& seen);

  // Changes the caption, remembering the one it replaces for the input
  // that was made before the change showed.
  void setCaption(const QString& caption);
  // The caption that input delivered now was made on: the one before the
  // latest change while that change cannot have been seen yet
  // (widgets/input_rounds.h), else the current one.
  QString captionSeen() const;
  // The caption the latest click was made on.
  const QString& clickedCaption() const { return clickedCaption_; }

 signals:
  void pressed();
  void released();
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString clickedCaption_;
  QString captionBefore_;
  uint64_t captionChangedIn_ = 0;
  bool captionChanged_ = false;
};

}  // namespace tavro
