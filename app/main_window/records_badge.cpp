/*
 * Builds the badge's text from the run counts and shows or hides a label that polls those counts
 * every second. The text's colour and tooltip are chosen from the write problem, the counts and
 * the server problem.
 */
#include "app/main_window/records_badge.h"

#include "records/recorder/records_state.h"
#include "records/recorder/station.h"

namespace tavro {

QString RecordsBadgeText(int waiting, int refused, bool notRecorded) {
  // An unwritable database outranks every count; the waiting and refused numbers are then not
  // shown.
  if (notRecorded) return QStringLiteral("Records: NOT BEING SAVED");
  // With no server (-1) the text is empty even if runs were refused, so the badge hides.
  if (waiting < 0) return {};
  QString text;
  if (waiting == 0) {
    text = QStringLiteral("Records: all sent");
  } else {
    text = waiting == 1 ? QStringLiteral("Records: 1 run waiting")
                        : QStringLiteral("Records: %1 runs waiting").arg(waiting);
  }
  // Worked case: 3 waiting and 2 refused give "Records: 3 runs waiting, 2 refused".
  if (refused > 0) text += QStringLiteral(", %1 refused").arg(refused);
  return text;
}

QString StationBadgeText() { return QStringLiteral("Station: ") + StationName(); }

RecordsBadge::RecordsBadge(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("records_badge"));
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setGeometry(470, 14, 260, 18);
  poll_.setInterval(1000);
  connect(&poll_, &QTimer::timeout, this, &RecordsBadge::Refresh);
  poll_.start();
  // Refreshes at once so the badge is right before the first tick.
  Refresh();
}

void RecordsBadge::Refresh() {
  const QString writeProblem = RecordsWriteProblem();
  const int refused = RunsRefused();
  const QString text = RecordsBadgeText(RunsWaiting(), refused, !writeProblem.isEmpty());
  // Hiding returns early, leaving the style and tooltip as they were.
  if (text.isEmpty()) {
    hide();
    return;
  }
  const QString problem = RecordsProblem();
  if (!writeProblem.isEmpty()) {
    // Red: the runs of this bench are not on its disk.
    setStyleSheet(QStringLiteral("color: rgb(255, 80, 80); font-weight: bold;"));
  } else if (RunsWaiting() > 0 || refused > 0 || !problem.isEmpty()) {
    // Amber while runs pile up, are refused or the server is out of reach:
    // the line's yield figures lack this bench's runs until they go.
    setStyleSheet(QStringLiteral("color: rgb(255, 170, 60); font-weight: bold;"));
  } else {
    setStyleSheet(QStringLiteral("color: rgb(160, 200, 230);"));
  }
  QString tip = problem.isEmpty() ? QStringLiteral("Finished runs are forwarded to the line's server") : problem;
  if (refused > 0) {
    tip += QStringLiteral("\n%1 run(s) refused by the line's server are kept on this bench; the records window names them")
               .arg(refused);
  }
  setToolTip(tip);
  // The text is set only when it differs. The label is shown and raised above its siblings on
  // every poll.
  if (this->text() != text) setText(text);
  show();
  raise();
}

}  // namespace tavro
