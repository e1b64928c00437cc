#pragma once
// Datasets and recipes on the window's transmitter line: the Modbus link
// the strip opened, with the live monitor stopped ("Stop Sync" pressed), at
// the address of `id_field`; or, while "Hart" is connected, the HART modem
// with the HART monitor stopped ("Stop Sync" pressed), each exchange beside
// the window. After a restore the parameter page shows what the transmitter
// holds, the strip follows a new address or rate, and the HART monitor's
// next cycle reads the configuration again.
#include <QString>
#include <optional>

#include "datasets/device/modbus_dataset.h"
#include "datasets/model/recipe.h"

namespace tavro {

// The line, or nullopt with the reason for the operator.
std::optional<ModbusLine> WindowModbusLine(QString* why);

// What a restore on the window's line leaves out: the unit's own data
// unless `withUnitData`, and over HART what HART cannot write.
RestoreOptions WindowRestoreOptions(bool withUnitData);

// The dataset the transmitter holds.
DatasetLoad ReadWindowDataset();

// The restore on the window's line, logged in `log_box`; the run is a
// child of `parentRunId` when given. The unit's own calibration and product
// texts are written only with `withUnitData`.
RestoreOutcome RestoreOnWindowLine(const Dataset& dataset, const QString& source, const QString& recipe = {},
                                   const QString& parentRunId = {}, bool withUnitData = false);

// Fills the Chart page's fields and output selection from the recipe and
// makes it the line's recipe.
void ApplyRecipeToPage(const Recipe& recipe, const QString& file);

}  // namespace tavro
