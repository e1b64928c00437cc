#pragma once
// A dataset read from and written to the transmitter over Modbus, on an
// open line (the window's link or one the command line opened). Every write
// is a run in the production records with each register's old and new
// value.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datasets/model/dataset.h"
#include "datasets/model/dataset_file.h"
#include "datasets/model/restore_plan.h"
#include "link/modbus_master.h"
#include "records/model/run_record.h"

namespace tavro {

struct ModbusLine {
  ModbusMaster* link = nullptr;
  std::string port;  // to open again at a new rate after a restore changed it
  uint32_t baud = 9600;
  uint8_t slave = 1;
};

// The write block and the firmware text into `image` (the rest untouched);
// the reason when the transmitter did not answer.
std::optional<QString> ReadDeviceParameters(const ModbusLine& line, RegisterImage& image);

// The dataset the transmitter holds, stamped now with this program's version.
DatasetLoad ReadDeviceDataset(const ModbusLine& line, const QString& lineText);

struct RestoreRequest {
  const Dataset* dataset = nullptr;
  QString source;  // the file, for the record
  QString recipe;  // the recipe's model, when a recipe writes it
  UnitIdentity unit;  // the operator's fields; the transmitter's texts are added
  QString lineText;
  QString parentRunId;  // the one-button run it belongs to
  RestoreOptions options;  // the unit's own calibration and identity stay unless asked
};

struct RestoreOutcome {
  bool ok = false;
  QString message;  // what happened, for the log or a message box
  std::optional<RestorePlan> plan;
  std::vector<uint16_t> written;     // registers the transmitter holds as sent
  std::vector<uint16_t> notWritten;  // registers that were to change and did not
  // What the transmitter holds after the write (read back), when it answered.
  std::optional<RegisterImage> device;
  // Where the transmitter answers now (a restore may change both).
  uint8_t slave = 1;
  uint32_t baud = 9600;
  QString runId;  // empty when nothing was written
};

// Reads the block afresh, puts the dataset in, writes the block in one
// request (tried three times), reads it back and compares. A dataset
// without differences to write writes nothing. The line is left open at the rate
// the transmitter answers at.
RestoreOutcome RestoreDataset(ModbusLine& line, const RestoreRequest& request);

// The restore's run in the records (a `dataset_write` run with the unit's
// texts as the transmitter holds them), and its end: which of the plan's
// registers the transmitter holds (by the read-back in `outcome.device`, or
// without one by the replies), each register recorded with its old and new
// value, and the message. `sent`: every write was confirmed; `notSent` says
// otherwise.
QString BeginRestoreRun(const RestoreRequest& request, const RegisterImage& device);
void FinishRestoreRun(RestoreOutcome& outcome, bool sent, const QString& notSent,
                      const std::function<bool(uint16_t)>& confirmedByReply);

// "; 3 differing parameters left as the unit holds them", or empty.
QString LeftOutText(const RestorePlan& plan);

// Plans the restore of `request` over what `device` holds into
// `outcome.plan`. False when nothing is to be written: the plan was refused
// or the device already holds the dataset (`outcome` then says which, and
// is ok in the second case).
bool PlanRestoreInto(RestoreOutcome& outcome, const RegisterImage& device, const RestoreRequest& request,
                     const RestoreOptions& options);

}  // namespace tavro
