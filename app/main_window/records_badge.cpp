#include "app/main_window/records_badge.h"

#include "records/recorder/records_state.h"

namespace tavro {

QString RecordsBadgeText(int waiting) {
  if (waiting < 0) return {};
  if (waiting == 0) return QStringLiteral("Records: all sent");
  return waiting == 1 ? QStringLiteral("Records: 1 run waiting")
                      : QStringLiteral("Records: %1 runs waiting").arg(waiting);
}

RecordsBadge::RecordsBadge(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("records_badge"));
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setGeometry(510, 14, 220, 18);
  poll_.setInterval(1000);
  connect(&poll_, &QTimer::timeout, this, &RecordsBadge::Refresh);
  poll_.start();
  Refresh();
}

void RecordsBadge::Refresh() {
  const int waiting = RunsWaiting();
  const QString text = RecordsBadgeText(waiting);
  if (text.isEmpty()) {
    hide();
    return;
  }
  const QString problem = RecordsProblem();
  // Amber while runs pile up or the server is out of reach: the line's
  // yield figures lack this bench's runs until they go.
  const bool behind = waiting > 0 || !problem.isEmpty();
  setStyleSheet(behind ? QStringLiteral("color: rgb(255, 170, 60); font-weight: bold;")
                       : QStringLiteral("color: rgb(160, 200, 230);"));
  setToolTip(problem.isEmpty() ? QStringLiteral("Finished runs are forwarded to the line's server")
                               : problem);
  if (this->text() != text) setText(text);
  show();
  raise();
}

}  // namespace tavro
