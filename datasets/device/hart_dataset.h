#pragma once
// A dataset read from and written to the transmitter over HART (command 128
// reads, command 129 writes), on an open HART modem port with the
// transmitter identified. HART writes what the "Sync" write-all writes, one
// parameter at a time in its order, then the commit flags; the product
// texts are not among them and are listed as such. Every write is a run in
// the production records with each register's old and new value, as over
// Modbus.
#include <QString>
#include <functional>
#include <optional>

#include "datasets/device/modbus_dataset.h"
#include "datasets/model/dataset_file.h"
#include "datasets/model/restore_plan.h"

namespace tavro {

class HartMaster;
class SerialPort;

inline constexpr char kHartCannotWriteNote[] = "HART cannot write, not written";

struct HartDatasetLine {
  HartMaster* master = nullptr;
  SerialPort* port = nullptr;
  // Runs one exchange and returns its result; the window runs it beside
  // itself (ExchangeBesideWindow). Null: here.
  std::function<uint8_t(const std::function<uint8_t()>&)> exchange;
};

// The configuration block and the firmware text into `image` (the rest
// untouched); the reason when the transmitter did not answer.
std::optional<QString> ReadHartParameters(const HartDatasetLine& line, RegisterImage& image);

// The dataset the transmitter holds, stamped now with this program's version.
DatasetLoad ReadHartDataset(const HartDatasetLine& line, const QString& lineText);

// `options` with what HART can write.
RestoreOptions HartRestoreOptions(RestoreOptions options);

// Reads the block afresh, puts the dataset's HART-writable parameters in,
// writes those that change one by one in the write-all's order and then the
// commit flags (the first write not confirmed ends it), reads the block back
// and compares.
RestoreOutcome RestoreDatasetOverHart(const HartDatasetLine& line, const RestoreRequest& request);

}  // namespace tavro
