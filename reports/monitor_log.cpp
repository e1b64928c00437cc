#include "reports/monitor_log.h"

#include <QTimer>
#include <array>
#include <cstring>

#include "connection/control/slave_address.h"
#include "echo/echo_acquisition.h"
#include "echo/echo_controls.h"
#include "echo/echo_monitor.h"
#include "echo/echo_port.h"
#include "echo/echo_state.h"
#include "link/clock.h"
#include "link/crc16.h"
#include "link/live_readings.h"
#include "link/message_box.h"
#include "link/register_map.h"
#include "reports/echo_window_fields.h"
#include "reports/export_workbooks.h"
#include "reports/report_names.h"
#include "reports/reports_state.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

constexpr int kTmChoice = 19;
constexpr uint16_t kBlockFirst = 4128;
constexpr uint16_t kBlockCount = 78;
constexpr size_t kBlockBytes = kBlockCount * 2;
constexpr int kDisplay2 = reg::display + 2;
const QString kIdle = QStringLiteral("Monitor");

void WriteColumn(const FieldWindow& window) {
  const EchoState& echo = echoState();
  const LiveReadings& live = liveReadings();
  MonitorColumn column;
  column.stamp = TimeStamp(reportsState().Now()).toStdString();
  column.display1 = live.Float(reg::display);
  column.display2 = live.Float(kDisplay2);
  const FieldWindow clipped = ClipToCurve(window, kEchoCurveLength);
  column.samples.assign(echo.EchoSamples[0].begin() + clipped.firstIndex,
                        echo.EchoSamples[0].begin() + clipped.firstIndex + clipped.count);
  reportsState().monitorJournal->Append(column);
}

}  // namespace

void ReadMonitorBlock() {
  SerialPort& port = echoState().EchoPort;
  std::array<uint8_t, 8> request{SlaveAddress(), 0x03, kBlockFirst >> 8, kBlockFirst & 0xff, 0, kBlockCount};
  const uint16_t crc = Crc16(request.data(), 6);
  request[6] = static_cast<uint8_t>(crc & 0xff);
  request[7] = static_cast<uint8_t>(crc >> 8);
  // As before every echo request: bytes left from an earlier exchange must
  // not pass for the start of this reply.
  port.DiscardInput();
  uint32_t written = 0;
  port.Write(request.data(), request.size(), &written);
  std::array<uint8_t, 256> reply{};
  uint32_t got = 0;
  port.Read(reply.data(), reply.size(), &got);
  if (got < 2) return;
  const uint16_t sum = Crc16(reply.data(), got - 2);
  if (reply[got - 2] != (sum & 0xff) || reply[got - 1] != (sum >> 8)) return;
  // Bytes the reply did not bring must not pass for register values.
  if (got < 3 + kBlockBytes + 2) return;
  std::array<uint8_t, kBlockBytes> words{};
  for (size_t i = 0; i < kBlockBytes; i += 2) {
    words[i] = reply[3 + i + 1];
    words[i + 1] = reply[3 + i];
  }
  liveReadings().CopyIn(kBlockFirst, words.data(), words.size());
}

void Timer5Timer(QTimer& timer5) {
  ReportsState& state = reportsState();
  const QDateTime now = state.Now();
  if (state.monitor_day.isEmpty()) state.monitor_day = DayText(now);  // the first tick
  timer5.stop();
  timer5.setInterval(kMonitorBaseMs);
  const int tm = ChoiceIndex(kTmChoice);
  const bool logging = tm >= 0 && tm < static_cast<int>(kMonitorFactors.size());
  if (logging) {
    timer5.setInterval(kMonitorBaseMs * kMonitorFactors[static_cast<size_t>(tm)]);
    OpenExportWorkbook(ExportKind::kMonitorLog);
  }
  SerialPort& echoPort = echoState().EchoPort;
  const bool switchedOff = ButtonCaption(kMonitorButton) == kIdle;
  if (switchedOff || DayText(now) != state.monitor_day) {
    if (echoPort.IsOpen()) echoPort.Close();
    state.monitor_day = DayText(now);
    state.monitor_column = 0;
    SaveExportWorkbook(kMonitorLogPrefix);
    // A new day: the next tick starts the next workbook.
    if (!switchedOff) timer5.start();
    return;
  }
  if (!echoPort.IsOpen()) OpenEchoPort();
  clock::Sleep(100);
  const FieldWindow window = EchoWindowFields(0);
  echoState().accumulateCurve0 = true;
  // A failed acquisition leaves the timer off, which ends the log; the line
  // is let go, or "Modbus" could not take it.
  if (!AcquireEcho(0, window.firstIndex, window.count)) {
    echoPort.Close();
    return;
  }
  if (logging) {
    state.monitor_column = static_cast<int16_t>(state.monitor_column + 1);
    LiveReadings& live = liveReadings();
    live.SetFloat(reg::display, 0);
    live.SetFloat(kDisplay2, 0);
    ReadMonitorBlock();
    clock::Sleep(50);
    if (state.monitorJournal) {
      try {
        WriteColumn(window);
      } catch (const WorkbookError& error) {
        LogLine(QStringLiteral("Monitor column not logged: ") + QString::fromStdString(error.what()));
        ShowMessage("Data寫入錯誤");
      }
    }
  }
  if (echoPort.IsOpen()) echoPort.Close();
  timer5.start();
}

void ToggleMonitorLog(QTimer& timer5) {
  const bool running = ButtonCaption(kMonitorButton) != kIdle;
  if (!running) {
    ReportsState& state = reportsState();
    // The day of an earlier session would make the first tick save a
    // workbook of nothing; a journal still open keeps its own day.
    if (!state.monitorJournal) state.monitor_day.clear();
    StartEchoMonitor(timer5);
    return;
  }
  StartEchoMonitor(timer5);  // the caption and the buttons back
  timer5.stop();
  Timer5Timer(timer5);
}

}  // namespace tavro
