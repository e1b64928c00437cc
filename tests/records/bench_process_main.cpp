// One bench of a line, as a process of its own for the forwarding tests:
// records `runs` QC runs of `measurements` points in the database of
// `folder`, forwards them to the server and exits 0 once none waits (1
// after a minute).
//   records_bench_process <folder> <conninfo> <runs> <measurements>
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <thread>

#include "records/model/measurements.h"
#include "records/recorder/recorder.h"
#include "records/recorder/records_state.h"

int main(int argc, char** argv) {
  using namespace tavro;
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <folder> <conninfo> <runs> <measurements>\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  const int runs = std::atoi(argv[3]);
  const int measurements = std::atoi(argv[4]);
  OpenRecords({.folder = QString::fromLocal8Bit(argv[1]), .server = argv[2], .retryMs = 50});
  for (int r = 0; r < runs; ++r) {
    UnitIdentity unit;
    unit.model = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(r);
    const QString id = BeginRun({RunKind::kQcVerify, unit, {}, {}});
    for (int k = 0; k < measurements; ++k) {
      RecordMeasurement(id, Reading(QStringLiteral("point %1").arg(k + 1), QStringLiteral("error"), 0.5,
                                    QStringLiteral("mm"), -5.0, 5.0, 500.0 + 100 * k));
    }
    EndRun(id, Outcome::kPass);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (FlushRecords(100) && RunsWaiting() == 0) {
      CloseRecords();
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::fprintf(stderr, "runs still waiting: %d (%s)\n", RunsWaiting(), qPrintable(RecordsProblem()));
  CloseRecords();
  return 1;
}
