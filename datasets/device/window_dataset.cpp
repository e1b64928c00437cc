/*
 * Connects dataset reads and restores to the main window's line: HART when the modem port is open,
 * otherwise the Modbus link. A request is refused while a live monitor holds the line. Otherwise
 * it builds the line from the window's port, rate and address. After a Modbus restore, the strip's
 * address and rate fields move to where the transmitter now answers. Whichever line was used, a
 * restore that yields a device image shows the read-back block on the page. Applying a recipe
 * fills the page's fields and makes that recipe the active one.
 */
#include "datasets/device/window_dataset.h"

#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "connection/control/slave_address.h"
#include "connection/display/display_refresh.h"
#include "connection/recording/run_context.h"
#include "datasets/device/hart_dataset.h"
#include "datasets/device/recipe_state.h"
#include "hart/exchange_beside_window.h"
#include "hart/hart_state.h"
#include "link/enum_lists.h"
#include "link/live_readings.h"
#include "link/register_map.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"
#include "widgets/window_controls.h"

namespace tavro {
namespace {

// Choice number handed to SetChoiceIndex for the output selection.
constexpr int kOutputSelectChoice = 17;

// The strip's rates, as `baud_box` lists them.
constexpr uint32_t kStripRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The index selected is the rate's position in kStripRates, so that list must stay in `baud_box`'s
// order. A rate not in the list leaves the box unchanged.
void FollowOnStrip(const RestoreOutcome& outcome, const ModbusLine& before) {
  MainWindowHandles& window = mainWindow();
  if (outcome.slave != before.slave && window.id_field != nullptr) {
    window.id_field->setText(QString::number(outcome.slave));
  }
  if (outcome.baud != before.baud && window.baud_box != nullptr) {
    for (int i = 0; i < static_cast<int>(std::size(kStripRates)); ++i) {
      if (kStripRates[i] == outcome.baud) window.baud_box->setCurrentIndex(i);
    }
  }
}

}  // namespace

std::optional<ModbusLine> WindowModbusLine(QString* why) {
  // `why` is written on every refusal, so callers must pass a non-null pointer.
  if (!transmitterLink().IsOpen()) {
    *why = QStringLiteral("Connect the transmitter with \"Modbus\" first");
    return std::nullopt;
  }
  if (linkState().modbusSyncActive) {
    *why = QStringLiteral("Press \"Stop Sync\" first: the live monitor uses the line");
    return std::nullopt;
  }
  ModbusLine line;
  line.link = &transmitterLink();
  line.port = ComboText(mainWindow().port_box).toStdString();
  // A rate or address that does not convert refuses the line, using the error's text instead of
  // letting the exception propagate.
  try {
    line.baud = static_cast<uint32_t>(StrToInt(ComboText(mainWindow().baud_box)));
    line.slave = SlaveAddress();
  } catch (const EConvertError& e) {
    *why = QString::fromStdString(e.what());
    return std::nullopt;
  }
  return line;
}

// HART is chosen whenever the modem port is open, even if the Modbus link is open too.
bool HartConnected() { return hartModemPort().IsOpen(); }

std::optional<HartDatasetLine> WindowHartLine(QString* why) {
  // Only the monitor flag is checked here. Whether the port is open is checked later, by
  // ReadHartParameters.
  if (hartState().hartMonitor) {
    *why = QStringLiteral("Press \"Stop Sync\" first: the HART monitor uses the line");
    return std::nullopt;
  }
  HartDatasetLine line;
  line.master = &hartState().master;
  line.port = &hartModemPort();
  // Each HART exchange runs through ExchangeBesideWindow.
  line.exchange = [](const std::function<uint8_t()>& exchange) { return ExchangeBesideWindow(exchange); };
  return line;
}

RestoreOptions WindowRestoreOptions(bool withUnitData) {
  RestoreOptions options;
  options.withUnitData = withUnitData;
  // With HART connected, the restore options narrow to what HART can write.
  return HartConnected() ? HartRestoreOptions(options) : options;
}

DatasetLoad ReadWindowDataset() {
  QString why;
  if (HartConnected()) {
    const std::optional<HartDatasetLine> hart = WindowHartLine(&why);
    if (!hart) return {std::nullopt, why};
    return ReadHartDataset(*hart, HartLineText());
  }
  const std::optional<ModbusLine> line = WindowModbusLine(&why);
  if (!line) return {std::nullopt, why};
  return ReadDeviceDataset(*line, TransmitterLineText());
}

RestoreOutcome RestoreOnWindowLine(const Dataset& dataset, const QString& source, const QString& recipe,
                                   const QString& parentRunId, bool withUnitData) {
  QString why;
  RestoreRequest request;
  request.dataset = &dataset;
  request.source = source;
  request.recipe = recipe;
  // The unit's identity is taken from the window's fields and the live readings at the moment of
  // the call.
  request.unit = ConnectedUnit();
  request.parentRunId = parentRunId;
  request.options.withUnitData = withUnitData;
  RestoreOutcome outcome;
  if (HartConnected()) {
    const std::optional<HartDatasetLine> hart = WindowHartLine(&why);
    if (hart) {
      request.lineText = HartLineText();
      outcome = RestoreDatasetOverHart(*hart, request);
      // The monitor shows the configuration the transmitter holds now.
      if (!outcome.runId.isEmpty()) hartState().reloadParameters = true;
    }
  } else if (std::optional<ModbusLine> line = WindowModbusLine(&why)) {
    // The line is copied before the restore, because RestoreDataset may change its address and
    // rate in place.
    const ModbusLine before = *line;
    request.lineText = TransmitterLineText();
    outcome = RestoreDataset(*line, request);
    FollowOnStrip(outcome, before);
  }
  // `why` is set only when the line was refused. The outcome then stays default: not ok, with an
  // empty `runId`.
  if (!why.isEmpty()) {
    outcome.message = why + QStringLiteral("; nothing was written");
    return outcome;
  }
  // A device image exists after a read-back, or when the transmitter already held the dataset.
  if (outcome.device) {
    // The page shows what the transmitter holds now.
    LiveReadings& readings = liveReadings();
    // Two bytes per register, copied into the live readings at the same addresses the block
    // occupies.
    std::array<uint8_t, reg::kParameterBlockCount * 2> bytes{};
    outcome.device->CopyOut(reg::kParameterBlockFirst, reg::kParameterBlockCount, bytes.data());
    readings.CopyIn(reg::kParameterBlockFirst, bytes.data(), bytes.size());
    ShowParameterHalf(readings);
  }
  // Refusals return above without logging; every restore that was attempted logs its message here.
  LogLine(outcome.message);
  return outcome;
}

void ApplyRecipeToPage(const Recipe& recipe, const QString& file) {
  for (const RecipeSetting& setting : recipe.settings) SetFieldText(setting.field, setting.value);
  // An empty output text leaves the choice alone. Otherwise, the text's position in kRecipeOutputs
  // selects the choice.
  if (!recipe.output.isEmpty()) SetChoiceIndex(kOutputSelectChoice, static_cast<int>(kRecipeOutputs.indexOf(recipe.output)));
  // The recipe becomes active only after the page's fields have been filled from it.
  recipeState().active = recipe;
  recipeState().activeFile = file;
  LogLine(QStringLiteral("Recipe: ") + recipe.model);
}

}  // namespace tavro
