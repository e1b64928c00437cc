/*
 * Reads and writes the transmitter's parameter block over a Modbus line, and holds the run
 * bookkeeping that the HART restore shares. A restore reads the firmware text and the block into a
 * copy, then plans the change. Only when something changes does it open a run, write the whole
 * block in one request and follow a new address or rate. It then reads back and finishes the run.
 * BeginRestoreRun must come before FinishRestoreRun, which needs `outcome.plan` and
 * `outcome.runId`. FinishRestoreRun decides per register whether the transmitter took it, records
 * each one, builds the message and ends the run.
 */
#include "datasets/device/modbus_dataset.h"

#include <algorithm>
#include <functional>
#include <array>
#include <string_view>

#include "connection/codecs/cp950.h"
#include "connection/control/block_read.h"
#include "link/register_map.h"
#include "records/recorder/recorder.h"
#include "records/model/measurements.h"

#ifndef TAVRO_VERSION
#define TAVRO_VERSION "unknown"
#endif

namespace tavro {
namespace {

// Serial framing for reopening the line at a new rate: 8 data bits, plus the codes the link takes
// for no parity and one stop bit.
constexpr uint8_t kDataBits = 8;
constexpr uint8_t kNoParity = 0;
constexpr uint8_t kOneStopBit = 0;
constexpr uint16_t kMaxRead = 64;  // registers per read, as the monitor reads
constexpr int kTries = 3;          // as "Sync" gives the block write
constexpr int kFirmwareRegisters = 4;

bool ReadRange(const ModbusLine& line, uint16_t first, uint16_t count, RegisterImage& image) {
  for (uint16_t done = 0; done < count;) {
    // The range is read in pieces of at most kMaxRead. For example, a count of 100 reads 64
    // registers, then 36.
    const uint16_t n = static_cast<uint16_t>(std::min<int>(kMaxRead, count - done));
    // Any piece that fails stops the range, and the read reports failure.
    if (!ReadBlock(*line.link, line.slave, static_cast<uint16_t>(first + done), n, image)) return false;
    done = static_cast<uint16_t>(done + n);
  }
  return true;
}

bool WriteBlock(const ModbusLine& line, const RegisterImage& image) {
  // The planned block is copied out of the image into a word array and sent whole, so the
  // transmitter takes all of it or none.
  std::array<uint16_t, reg::kParameterBlockCount> words{};
  image.CopyOut(reg::kParameterBlockFirst, reg::kParameterBlockCount, reinterpret_cast<uint8_t*>(words.data()));
  // Up to kTries attempts are made, and the first nonzero reply counts as confirmation.
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (line.link->WriteRegisters(line.slave, reg::kParameterBlockFirst, reg::kParameterBlockCount,
                                  words.data()) != 0) {
      return true;
    }
  }
  return false;
}

// The commit flags are judged apart from the parameters, because they read back 0 once the
// transmitter has saved.
bool IsCommitFlag(uint16_t r) { return r == reg::commitFlag0 || r == reg::commitFlag1; }

template <size_t N>
QString DeviceText(const char (&bytes)[N]) {
  return DecodeCp950(std::string_view(bytes, N)).trimmed();
}

// The transmitter answers at its new address at once; a new rate needs the
// line opened again at it.
void FollowNewSettings(ModbusLine& line, const RestorePlan& plan) {
  // The new address applies at once, even when the rate stays the same.
  line.slave = static_cast<uint8_t>(plan.after.modbusId);
  // Nothing is reopened when the plan keeps the rate, or when the line already runs at the new
  // rate.
  if (plan.after.modbusBaud == plan.before.modbusBaud || plan.after.modbusBaud == line.baud) return;
  // The link is closed and reopened on the port name kept in the line, at the planned rate.
  line.link->Close();
  line.baud = plan.after.modbusBaud;
  line.link->Open(line.port, line.baud, kDataBits, kNoParity, kOneStopBit);
}

}  // namespace

QString BeginRestoreRun(const RestoreRequest& request, const RegisterImage& device) {
  // The operator's fields come from the request. The transmitter's texts, as read before the
  // write, replace any texts the request held.
  UnitIdentity unit = request.unit;
  unit.firmware = DeviceText(device.firmwareVersion);
  unit.deviceName = DeviceText(device.productText1);
  unit.deviceSerial = DeviceText(device.productText2);
  unit.deviceDate = DeviceText(device.productText3);
  const QString runId =
      BeginRun({RunKind::kDatasetWrite, unit, {.transmitterLine = request.lineText}, request.parentRunId});
  // Source, recipe and unit-data fields are recorded only when they are present.
  if (!request.source.isEmpty()) RecordField(runId, QStringLiteral("dataset"), request.source);
  if (!request.recipe.isEmpty()) RecordField(runId, QStringLiteral("recipe"), request.recipe);
  if (request.options.withUnitData) RecordField(runId, QStringLiteral("unit data"), QStringLiteral("written"));
  return runId;
}

void FinishRestoreRun(RestoreOutcome& outcome, bool sent, const QString& notSent,
                      const std::function<bool(uint16_t)>& confirmedByReply) {
  const RestorePlan& plan = *outcome.plan;
  // With a read-back, a register took when the read value equals the planned one. Without a
  // read-back, the reply predicate decides.
  const bool readBack = outcome.device.has_value();
  const auto took = [&](uint16_t r) {
    if (readBack) return outcome.device->Word(r) == plan.after.Word(r);
    return confirmedByReply(r);
  };
  for (uint16_t r : plan.changedRegisters) {
    // Commit flags stay out of the written and not-written lists but are still recorded below.
    if (IsCommitFlag(r)) continue;
    (took(r) ? outcome.written : outcome.notWritten).push_back(r);
  }
  for (uint16_t r : plan.changedRegisters) {
    // The flags read back 0 once the transmitter saved: the reply confirms them.
    const bool confirmed = IsCommitFlag(r) ? confirmedByReply(r) : took(r);
    RecordMeasurement(outcome.runId, RegisterWritten(QStringLiteral("dataset"), r, plan.before.Word(r),
                                                     plan.after.Word(r), confirmed));
  }

  // Success needs all three: every write confirmed, a read-back, and no register left unwritten. A
  // confirmed write that cannot be read back is an error.
  outcome.ok = sent && readBack && outcome.notWritten.empty();
  const auto ranges = [](const std::vector<uint16_t>& registers) {
    return registers.empty() ? QStringLiteral("none") : RegisterRanges(registers);
  };
  if (outcome.ok) {
    outcome.message = QStringLiteral("%1 parameters written and read back (registers %2)")
                          .arg(WrittenDifferences(plan))
                          .arg(RegisterRanges(outcome.written)) +
                      LeftOutText(plan);
  } else if (!sent && !readBack) {
    outcome.message = QStringLiteral("寫入失敗: the transmitter does not answer; whether it took "
                                     "registers %1 is unknown")
                          .arg(RegisterRanges(outcome.notWritten));
  } else {
    // The reason is chosen in order: the caller's `notSent` text when a write failed, then a
    // missing read-back, otherwise a mismatch.
    const QString what = !sent      ? notSent
                         : !readBack ? QStringLiteral("the transmitter confirmed the write but it could not be read back")
                                     : QStringLiteral("the read-back differs from what was written");
    outcome.message = what + QStringLiteral("; registers written: ") + ranges(outcome.written) +
                      QStringLiteral("; not written: ") + ranges(outcome.notWritten);
  }
  // The run keeps the message only when it failed; a pass ends with an empty note.
  EndRun(outcome.runId, outcome.ok ? Outcome::kPass : Outcome::kError, outcome.ok ? QString() : outcome.message);
}

QString LeftOutText(const RestorePlan& plan) {
  // Counts the differences the plan leaves out. For example, 5 differing parameters with 2 written
  // gives "; 3 differing parameters left as the unit holds them".
  const size_t left = plan.differences.size() - WrittenDifferences(plan);
  if (left == 0) return {};
  return QStringLiteral("; %1 differing parameters left as the unit holds them").arg(left);
}

std::optional<QString> ReadDeviceParameters(const ModbusLine& line, RegisterImage& image) {
  // A null link counts the same as a closed one.
  if (line.link == nullptr || !line.link->IsOpen()) return QStringLiteral("the transmitter's line is not open");
  // The read goes into a copy, so a failure part-way leaves the caller's image as it was.
  RegisterImage read = image;
  if (!ReadRange(line, reg::firmwareVersion, kFirmwareRegisters, read) ||
      !ReadRange(line, reg::kParameterBlockFirst, reg::kParameterBlockCount, read)) {
    // The failure message names the slave address that was asked, which helps after a restore
    // changed it.
    return QStringLiteral("the transmitter does not answer at address %1").arg(line.slave);
  }
  image = read;
  return std::nullopt;
}

DatasetLoad ReadDeviceDataset(const ModbusLine& line, const QString& lineText) {
  RegisterImage image{};
  if (const std::optional<QString> problem = ReadDeviceParameters(line, image)) return {std::nullopt, *problem};
  Dataset dataset = DatasetFromImage(image);
  dataset.saved = QDateTime::currentDateTimeUtc();
  dataset.program = QStringLiteral(TAVRO_VERSION);
  dataset.unit.line = lineText;
  return {dataset, {}};
}

bool PlanRestoreInto(RestoreOutcome& outcome, const RegisterImage& device, const RestoreRequest& request,
                     const RestoreOptions& options) {
  QString error;
  // The planner gets the options it is handed: the request's own, or the HART-narrowed ones.
  // `error` is filled when it refuses.
  outcome.plan = PlanRestore(device, *request.dataset, &error, options);
  if (!outcome.plan) {
    outcome.message = error + QStringLiteral("; nothing was written");
    return false;
  }
  // When the device already matches every planned value, the outcome is ok, takes the image as
  // read, and gets no run.
  if (outcome.plan->changedRegisters.empty()) {
    outcome.ok = true;
    outcome.device = device;
    outcome.message = QStringLiteral("the transmitter already holds the dataset; nothing was written") +
                      LeftOutText(*outcome.plan);
    return false;
  }
  return true;
}

RestoreOutcome RestoreDataset(ModbusLine& line, const RestoreRequest& request) {
  RestoreOutcome outcome;
  // The outcome starts with the line's settings, so the early returns report where the transmitter
  // was addressed.
  outcome.slave = line.slave;
  outcome.baud = line.baud;
  RegisterImage device{};
  if (const std::optional<QString> problem = ReadDeviceParameters(line, device)) {
    outcome.message = *problem + QStringLiteral("; nothing was written");
    return outcome;
  }
  if (!PlanRestoreInto(outcome, device, request, request.options)) return outcome;
  const RestorePlan& plan = *outcome.plan;

  outcome.runId = BeginRestoreRun(request, device);

  // One block write of the planned image, with up to three tries.
  const bool sent = WriteBlock(line, plan.after);
  // Where the transmitter answers now: at the new settings once it took the
  // block; after a failed write it may have taken it all the same.
  const uint8_t oldSlave = line.slave;
  // The line moves to a new address and rate only after a confirmed write. After a failure, only
  // the address is retried below.
  if (sent && plan.commSettingsChanged) FollowNewSettings(line, plan);
  RegisterImage back = device;
  // ReadDeviceParameters returns a reason on failure, so an empty optional means the read
  // succeeded.
  bool readBack = !ReadDeviceParameters(line, back).has_value();
  // The new address is tried only when the write was unconfirmed, the first read-back failed and
  // the plan changes the address. The rate is never switched here.
  if (!readBack && !sent && plan.after.modbusId != oldSlave) {
    // A lost reply to a block that changed the address: ask at the new one.
    line.slave = static_cast<uint8_t>(plan.after.modbusId);
    readBack = !ReadDeviceParameters(line, back).has_value();
    // With no answer at the new address either, the line goes back to the address it had.
    if (!readBack) line.slave = oldSlave;
  }
  // The outcome reports where the line now points, so the caller can update its fields.
  outcome.slave = line.slave;
  outcome.baud = line.baud;
  if (readBack) outcome.device = back;
  // Without a read-back, the transmitter's reply to the block is all there
  // is to go by: it took the block whole or not at all.
  FinishRestoreRun(outcome, sent, QStringLiteral("寫入失敗: the block write was not confirmed"),
                   [sent](uint16_t) { return sent; });
  return outcome;
}

}  // namespace tavro
