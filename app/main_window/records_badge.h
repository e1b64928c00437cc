#pragma once
// The strip's count of the finished runs still waiting for the line's
// server. Shown only while a server is named: the bench alone has nothing
// to wait for. Polled once a second; the count is an atomic of the
// forwarder, so the poll never waits on its thread.
#include <QLabel>
#include <QTimer>

namespace tavro {

class RecordsBadge : public QLabel {
 public:
  explicit RecordsBadge(QWidget* parent);
  // Reads the count and the problem now (the timer calls it too).
  void Refresh();

 private:
  QTimer poll_;
};

// The badge's text for `waiting` runs; empty when it is hidden.
QString RecordsBadgeText(int waiting);

}  // namespace tavro
