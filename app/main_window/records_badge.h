#pragma once
// The strip's word on the records: the runs still waiting for the line's
// server (while a server is named), the runs the server refused, and a
// bench database that takes no runs (whether or not a server is named: runs
// that are not being recorded are the operator's business at once). Hidden
// on a bench alone whose database takes its runs. Polled once a second;
// the counts are atomics of the threads, so the poll never waits on them.
#include <QLabel>
#include <QTimer>

namespace tavro {

class RecordsBadge : public QLabel {
 public:
  explicit RecordsBadge(QWidget* parent);
  // Reads the counts and the problems now (the timer calls it too).
  void Refresh();

 private:
  QTimer poll_;
};

// The badge's text: `waiting` runs for the server (-1: no server), `refused`
// by it, and whether the bench's database takes the runs; empty when the
// badge is hidden.
QString RecordsBadgeText(int waiting, int refused = 0, bool notRecorded = false);

// The station's name on the strip ("Station: Line 2 A").
QString StationBadgeText();

}  // namespace tavro
