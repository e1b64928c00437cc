/*
 * Gathers what a run records about the unit and its lines from the window's fields, combo boxes
 * and live readings, and writes register changes into the production records. A single register
 * write is recorded only while a run is going on. A block comparison records only the registers
 * whose words differ.
 */
#include "connection/recording/run_context.h"

#include <string_view>

#include "connection/codecs/cp950.h"
#include "connection/display/monitor_display.h"
#include "link/live_readings.h"
#include "records/recorder/recorder.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

// Field numbers for FieldText, read into the unit's work-order and customer entries beside the
// product fields.
constexpr int kWorkOrderField = 74;
constexpr int kCustomerField = 75;

template <size_t N>
QString DeviceText(const char (&bytes)[N]) {
  // The array's full length N goes to the decoder, and the result is trimmed of whitespace at both
  // ends.
  return DecodeCp950(std::string_view(bytes, N)).trimmed();
}

}  // namespace

UnitIdentity ConnectedUnit() {
  const LiveReadings& r = liveReadings();
  UnitIdentity unit;
  unit.name = FieldText(kProductNameField);
  unit.model = FieldText(kProductModelField);
  unit.date = FieldText(kInspectionDateField);
  unit.workOrder = FieldText(kWorkOrderField);
  unit.customer = FieldText(kCustomerField);
  // These texts come from the live readings, so they are only as current as the last read of those
  // registers.
  unit.firmware = DeviceText(r.firmwareVersion);
  unit.deviceName = DeviceText(r.productText1);
  unit.deviceSerial = DeviceText(r.productText2);
  unit.deviceDate = DeviceText(r.productText3);
  return unit;
}

QString TransmitterLineText() {
  const MainWindowHandles& window = mainWindow();
  // The address as typed: the record must not raise what the run itself
  // raises at its first request.
  const QString address = window.id_field != nullptr ? window.id_field->text() : QString();
  return QStringLiteral("%1 %2 baud, address %3").arg(ComboText(window.port_box), ComboText(window.baud_box), address);
}

QString HartLineText() { return ComboText(mainWindow().port_box) + QStringLiteral(" HART, 1200 baud"); }

void RecordRegisterWrite(uint16_t reg, std::optional<double> previous, double value, bool confirmed) {
  const QString run = CurrentRunId();
  // An empty run id means no run is going on, and the write is not recorded at all.
  if (run.isEmpty()) return;
  RecordMeasurement(run, RegisterWritten({}, reg, previous, value, confirmed));
}

void RecordChangedRegisters(const QString& runId, const QString& step, uint16_t first, uint16_t count,
                            const uint16_t* before, const uint16_t* after, bool confirmed) {
  for (uint16_t i = 0; i < count; ++i) {
    // Unchanged words are skipped. For example, first 4206 and count 3 with only the middle word
    // differing records a single entry, for register 4207.
    if (before[i] == after[i]) continue;
    RecordMeasurement(runId, RegisterWritten(step, first + i, before[i], after[i], confirmed));
  }
}

}  // namespace tavro
