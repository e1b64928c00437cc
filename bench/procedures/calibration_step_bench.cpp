// One table position of the distance calibration and one iteration of the
// current calibration, run by the real window (offscreen) against the
// simulated bench at real speed, each against its model.
//
// Model of a table position (6 m table): the move's five drive writes, the
// settling wait DT, ten readings of "Peak1 Count" each followed by 500 ms,
// the write of both columns with a 100 ms pause after each, their two
// read-backs, and the table dump (20 registers, 500 ms, 20 registers).
// Model of a current-calibration iteration while a DAC value is trimmed:
// the DAC write of the previous iteration, the 1000 ms wait, the meter
// reading (":READ?", the 300 ms pause, the reply read to its end) and the
// read of the DAC register. Every Modbus transaction is the device's answer
// time plus the 300 ms of silence that ends the read; the meter's read also
// ends on 300 ms of silence after a reply that comes 200 ms after the query.
// Answer times are measured in the same run by a raw probe that reads
// exactly the reply's length.
//
// A position is timed from its "Move to" line to the next one, an
// iteration from one "DAC Value:" line to the next within the same trim.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window/tform1.h"
#include "bench/support/figures.h"
#include "bench/support/offscreen_window.h"
#include "connection/control/link_objects.h"
#include "link/crc16.h"
#include "link/message_box.h"
#include "link/serial_port.h"
#include "link/wait.h"
#include "procedures/procedure_state.h"
#include "procedures/stage_settings.h"
#include "sim/simulated_bench.h"
#include "tests/support/window_access.h"
#include "widgets/fonts.h"
#include "widgets/main_window_handles.h"
#include "widgets/skin.h"
#include "widgets/window_controls.h"

namespace {

using tavro::bench::Ms;
using tavro::bench::Median;

using SteadyClock = std::chrono::steady_clock;

constexpr double kSilenceMs = 300.0;
constexpr double kRatioGoal = 1.03;
constexpr int kSettleMs = 300;

std::vector<uint8_t> ModbusRequest(uint8_t function, uint16_t reg, uint16_t value) {
  std::vector<uint8_t> frame{1, function, static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg & 0xFF),
                             static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
  const uint16_t crc = tavro::Crc16(frame.data(), 6);
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  return frame;
}

// Median time from writing `request` to the last byte of a reply of
// `replyLength` bytes; negative when the device did not answer.
double AnswerTime(const std::string& path, uint8_t stopBits, const std::vector<uint8_t>& request,
                  uint32_t replyLength, int runs = 9) {
  tavro::SerialPort port;
  if (!port.Open(path, 9600, 8, 0, stopBits)) return -1;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    uint8_t reply[256];
    uint32_t written = 0, read = 0;
    const auto start = SteadyClock::now();
    if (!port.Write(request.data(), static_cast<uint32_t>(request.size()), &written)) return -1;
    if (!port.Read(reply, replyLength, &read) || read != replyLength) return -1;
    times.push_back(Ms(SteadyClock::now() - start));
  }
  port.Close();
  return Median(times);
}

struct LoggedLine {
  SteadyClock::time_point at;
  QString text;
};

}  // namespace

int main(int argc, char** argv) {
  tavro::bench::OffscreenBenchApp app(argc, argv);
  tavro::SetProgressStep([] { tavro::StepProgressBar(); });

  tavro::sim::BenchOptions options;
  options.bench.stageSpeedOverrideMmPerS = 50000.0;  // the target is there when DT ends
  tavro::sim::SimulatedBench bench(options);
  const std::string transmitter = bench.DevicePath(tavro::sim::Device::kTransmitter);
  const std::string stage = bench.DevicePath(tavro::sim::Device::kStage);
  const std::string meter = bench.DevicePath(tavro::sim::Device::kMeter);

  // Answer times of every kind of request the two runs make.
  const double driveWrite = AnswerTime(stage, 2, ModbusRequest(0x06, 600, 0), 8);
  const double peakRead = AnswerTime(transmitter, 0, ModbusRequest(0x03, 4186, 2), 9);
  const double wordRead = AnswerTime(transmitter, 0, ModbusRequest(0x03, 4297, 1), 7);
  const double tableRead = AnswerTime(transmitter, 0, ModbusRequest(0x03, 4297, 20), 45);
  const double wordWrite = AnswerTime(transmitter, 0, ModbusRequest(0x06, 4337, 0), 8);
  const std::string query = ":READ?\n";
  if (driveWrite < 0 || peakRead < 0 || wordRead < 0 || tableRead < 0 || wordWrite < 0) {
    std::fprintf(stderr, "the raw probe got no answer\n");
    return 1;
  }
  // The meter reads zero until it measures current; any reply will do.
  double meterReply = -1;
  {
    tavro::SerialPort port;
    port.Open(meter, 9600, 8, 0, 0);
    const std::string func = ":sense:func \"current:dc\"\n";
    uint32_t written = 0;
    port.Write(reinterpret_cast<const uint8_t*>(func.data()), static_cast<uint32_t>(func.size()), &written);
    port.Close();
    meterReply = AnswerTime(meter, 0, std::vector<uint8_t>(query.begin(), query.end()), 17, 5);
  }
  if (meterReply < 0) {
    std::fprintf(stderr, "the meter did not answer the probe\n");
    return 1;
  }

  auto form = std::make_unique<tavro::TForm1>();
  form->FormCreate();
  form->show();
  std::vector<LoggedLine> logged;
  qsizetype lineCount = 0;
  QObject::connect(tavro::mainWindow().log_box->text_box, &QPlainTextEdit::textChanged, [&logged, &lineCount] {
    const QStringList lines = tavro::mainWindow().log_box->lines();
    if (lines.size() > lineCount) logged.push_back({SteadyClock::now(), lines.last()});
    lineCount = lines.size();
  });

  tavro::transmitterLink().Open("COM1", 9600, 8, 0, 0);
  tavro::procedureState().stage_port_6m.Open("COM2", 9600, 8, 0, 2);
  tavro::stageSettings().motor_offset = 225;
  for (int k = 0; k <= 5; ++k) tavro::Button(k).caption->setEnabled(true);
  tavro::SetChoiceIndex(18, 2);  // HP Port COM3
  tavro::SetChoiceIndex(17, 0);  // Output 1
  tavro::SetFieldText(54, "6000");
  tavro::SetFieldText(55, "1000");
  tavro::SetFieldText(56, "2000");
  tavro::SetFieldText(59, "4");
  tavro::SetFieldText(60, "300");
  tavro::SetFieldText(61, "250");
  tavro::SetFieldText(62, QString::number(kSettleMs));

  tavro::Button(8).caption->click();  // four positions
  std::vector<SteadyClock::time_point> moves;
  for (const LoggedLine& line : logged) {
    if (line.text.startsWith(QStringLiteral("Move to "))) moves.push_back(line.at);
  }
  std::vector<double> positions;
  for (size_t i = 1; i < moves.size(); ++i) positions.push_back(Ms(moves[i] - moves[i - 1]));

  logged.clear();
  tavro::mainWindow().log_box->clear();
  lineCount = 0;
  tavro::Button(9).caption->click();  // output 1 from the factory codes
  std::vector<double> iterations;
  for (size_t i = 1; i < logged.size(); ++i) {
    if (!logged[i].text.startsWith(QStringLiteral("DAC Value:"))) continue;
    // The previous "DAC Value:" line, with no change of state in between.
    for (size_t j = i; j-- > 0;) {
      if (logged[j].text.startsWith(QStringLiteral("==>"))) break;
      if (logged[j].text.startsWith(QStringLiteral("DAC Value:"))) {
        iterations.push_back(Ms(logged[i].at - logged[j].at));
        break;
      }
    }
  }
  form.reset();
  tavro::procedureState().Reset();
  tavro::transmitterLink().Close();

  if (positions.empty() || iterations.empty()) {
    std::fprintf(stderr, "too few positions (%zu) or iterations (%zu) were seen\n", positions.size(),
                 iterations.size());
    return 1;
  }
  const double positionModel = 5 * (driveWrite + kSilenceMs) + kSettleMs + 10 * (peakRead + kSilenceMs + 500) +
                               2 * (wordWrite + kSilenceMs + 100) + 2 * (wordRead + kSilenceMs) +
                               2 * (tableRead + kSilenceMs) + 500;
  const double meterRead = std::max(300.0, meterReply) + kSilenceMs;
  const double iterationModel = (wordWrite + kSilenceMs) + 1000 + meterRead + (wordRead + kSilenceMs);
  const double positionRatio = Median(positions) / positionModel;
  const double iterationRatio = Median(iterations) / iterationModel;

  std::printf("Distance calibration, %zu table positions on the simulated 6 m table (DT %d ms)\n",
              positions.size(), kSettleMs);
  std::printf("  median position    %9.2f ms (min %.2f, max %.2f)\n", Median(positions),
              *std::min_element(positions.begin(), positions.end()),
              *std::max_element(positions.begin(), positions.end()));
  std::printf("  model              %9.2f ms (21 transactions, waits %d ms)\n", positionModel,
              kSettleMs + 5000 + 200 + 500);
  std::printf("  ratio to the model %9.4f (goal <= %.2f: %s)\n", positionRatio, kRatioGoal,
              positionRatio <= kRatioGoal ? "met" : "missed");
  std::printf("Current calibration, %zu trim iterations on output 1\n", iterations.size());
  std::printf("  median iteration   %9.2f ms (min %.2f, max %.2f)\n", Median(iterations),
              *std::min_element(iterations.begin(), iterations.end()),
              *std::max_element(iterations.begin(), iterations.end()));
  std::printf("  model              %9.2f ms (meter reply after %.2f ms, read ends %.0f ms later)\n",
              iterationModel, meterReply, kSilenceMs);
  std::printf("  ratio to the model %9.4f (goal <= %.2f: %s)\n", iterationRatio, kRatioGoal,
              iterationRatio <= kRatioGoal ? "met" : "missed");
  std::printf("  answer times       drive write %.2f, peak read %.2f, word read %.2f, table read %.2f, "
              "word write %.2f ms\n",
              driveWrite, peakRead, wordRead, tableRead, wordWrite);
  return positionRatio <= kRatioGoal && iterationRatio <= kRatioGoal ? 0 : 1;
}
