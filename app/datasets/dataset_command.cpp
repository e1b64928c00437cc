/*
 * Runs the command-line "dataset" verbs: save a device's parameters to a file, compare two sets (a
 * device and a file, or two files), and restore a file to a device. RunDatasetCommand answers
 * help, parses the arguments into Parsed, loads the port names from the settings file and
 * dispatches by verb. OpenLine opens either a Modbus serial line or the HART modem and routes each
 * read, option and restore call to the Modbus or HART function, closing both links on destruction.
 * Exit status is 0 for done or no differences, 1 for a failure or differences, 2 for unreadable
 * arguments, files or device.
 */
#include "app/datasets/dataset_command.h"

#include <optional>

#include "app/records/records_settings.h"
#include "app/settings/vx_ini.h"
#include "app/settings/window_settings.h"
#include "connection/control/slave_address.h"
#include "datasets/device/hart_dataset.h"
#include "datasets/device/modbus_dataset.h"
#include "hart/hart_master.h"
#include "link/serial_port.h"
#include "datasets/model/dataset_diff.h"
#include "datasets/model/dataset_file.h"
#include "records/recorder/records_state.h"
#include "widgets/conversion.h"

namespace tavro {
namespace {

// Modbus framing is 8 data bits, no parity, one stop bit; HART runs at a fixed 1200 baud and
// identifies its transmitter as primary master 1.
constexpr uint8_t kDataBits = 8;
constexpr uint8_t kNoParity = 0;
constexpr uint8_t kOneStopBit = 0;
constexpr uint32_t kHartBaud = 1200;
constexpr uint8_t kPrimaryMaster = 1;
// The strip's rates.
constexpr uint32_t kRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// An omitted --id is taken as "1" and an omitted --baud as 9600.
struct Parsed {
  QString verb;
  QStringList files;
  QString port;
  QString id = QStringLiteral("1");
  uint32_t baud = 9600;
  QString output;
  bool withUnitData = false;
  bool hart = false;
};

// The first argument is the verb; any argument not starting with "--" is a file, in order;
// --with-unit-data and --hart stand alone, and any other option takes the next argument: "diff a
// --port COM1" gives files [a] and port COM1.
std::optional<Parsed> Parse(const QStringList& arguments, QString* error) {
  Parsed parsed;
  if (arguments.isEmpty()) {
    *error = QStringLiteral("dataset: save, diff or restore?");
    return std::nullopt;
  }
  parsed.verb = arguments.front();
  if (parsed.verb != "save" && parsed.verb != "diff" && parsed.verb != "restore") {
    *error = QStringLiteral("dataset: unknown verb \"%1\"").arg(parsed.verb);
    return std::nullopt;
  }
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& option = arguments[i];
    if (!option.startsWith("--")) {
      parsed.files << option;
      continue;
    }
    if (option == "--with-unit-data") {
      parsed.withUnitData = true;
      continue;
    }
    if (option == "--hart") {
      parsed.hart = true;
      continue;
    }
    // An option given last with no value, as in "restore a --port", is refused.
    if (i + 1 >= arguments.size()) {
      *error = QStringLiteral("dataset: %1 needs a value").arg(option);
      return std::nullopt;
    }
    const QString value = arguments[++i];
    if (option == "--port") {
      parsed.port = value;
    } else if (option == "--id") {
      parsed.id = value;
    } else if (option == "--baud") {
      bool ok = false;
      parsed.baud = value.toUInt(&ok);
      // "9600x" fails the number conversion and "300" is not among the rates; both are refused.
      if (!ok || std::find(std::begin(kRates), std::end(kRates), parsed.baud) == std::end(kRates)) {
        *error = QStringLiteral("dataset: --baud expects one of the strip's rates, not \"%1\"").arg(value);
        return std::nullopt;
      }
    } else if (option == "--output") {
      parsed.output = value;
    } else {
      *error = QStringLiteral("dataset: unknown option \"%1\"").arg(option);
      return std::nullopt;
    }
  }
  const qsizetype files = parsed.files.size();
  // A device is used by save, by restore, and by diff with one file, which compares the device
  // with it; --hart still needs --port.
  const bool device = parsed.verb == "save" || parsed.verb == "restore" || files == 1;
  // save takes no files and needs --output, restore exactly one file, diff one or two.
  if ((parsed.verb == "save" && (files != 0 || parsed.output.isEmpty())) ||
      (parsed.verb == "restore" && files != 1) || (parsed.verb == "diff" && (files < 1 || files > 2))) {
    *error = QStringLiteral("dataset: %1 takes other arguments").arg(parsed.verb);
    return std::nullopt;
  }
  if (parsed.withUnitData && parsed.verb != "restore") {
    *error = QStringLiteral("dataset: --with-unit-data belongs to restore");
    return std::nullopt;
  }
  if (device && parsed.port.isEmpty()) {
    *error = QStringLiteral("dataset: %1 needs --port").arg(parsed.verb);
    return std::nullopt;
  }
  return parsed;
}

QString LineText(const Parsed& parsed, uint8_t slave, uint32_t baud) {
  if (parsed.hart) return QStringLiteral("%1 HART, %2 baud").arg(parsed.port).arg(kHartBaud);
  return QStringLiteral("%1 %2 baud, address %3").arg(parsed.port).arg(baud).arg(slave);
}

// The device verbs: the line opened (Modbus, or the HART modem with the
// transmitter identified), used, closed.
class OpenLine {
 public:
  // Failures are reported through *error and leave the object built; the caller must check error
  // before using the line.
  OpenLine(const Parsed& parsed, QString* error) : parsed_(parsed) {
    if (parsed.hart) {
      hart.master = &master_;
      hart.port = &port_;
      if (!port_.OpenHart(parsed.port.toStdString(), kHartBaud)) {
        *error = QStringLiteral("dataset: cannot open %1").arg(parsed.port);
      } else if (!master_.Identify(port_, kPrimaryMaster)) {
        *error = QStringLiteral("dataset: no transmitter answers over HART on %1").arg(parsed.port);
      }
      return;
    }
    try {
      // A bad --id throws EConvertError, whose message becomes the error.
      line.slave = CheckedSlaveAddress(parsed.id);
    } catch (const EConvertError& e) {
      *error = QStringLiteral("dataset: ") + QString::fromStdString(e.what());
      return;
    }
    line.link = &link_;
    line.port = parsed.port.toStdString();
    line.baud = parsed.baud;
    if (!link_.Open(line.port, line.baud, kDataBits, kNoParity, kOneStopBit)) {
      *error = QStringLiteral("dataset: cannot open %1").arg(parsed.port);
    }
  }
  // Both links are closed whichever was opened.
  ~OpenLine() {
    link_.Close();
    port_.Close();
  }
  QString Text() const { return LineText(parsed_, line.slave, line.baud); }
  DatasetLoad ReadDataset() const {
    return parsed_.hart ? ReadHartDataset(hart, Text()) : ReadDeviceDataset(line, Text());
  }
  std::optional<QString> ReadParameters(RegisterImage& image) const {
    return parsed_.hart ? ReadHartParameters(hart, image) : ReadDeviceParameters(line, image);
  }
  RestoreOptions Options(RestoreOptions options) const {
    return parsed_.hart ? HartRestoreOptions(std::move(options)) : options;
  }
  RestoreOutcome Restore(const RestoreRequest& request) {
    return parsed_.hart ? RestoreDatasetOverHart(hart, request) : RestoreDataset(line, request);
  }

  ModbusLine line;
  HartDatasetLine hart;

 private:
  // Held by reference, so the Parsed must outlive the line.
  const Parsed& parsed_;
  ModbusMaster link_;
  HartMaster master_;
  SerialPort port_;
};

// Returns 2 when the line cannot be opened or read, 1 when the file cannot be written, 0 with the
// parameter count on success.
int Save(const Parsed& parsed, QTextStream& out, QTextStream& err) {
  QString error;
  OpenLine open(parsed, &error);
  if (!error.isEmpty()) {
    err << error << '\n';
    return 2;
  }
  const DatasetLoad load = open.ReadDataset();
  if (!load.dataset) {
    err << "dataset: " << load.error << '\n';
    return 2;
  }
  if (const std::optional<QString> problem = SaveDatasetFile(parsed.output, *load.dataset)) {
    err << "dataset: " << *problem << '\n';
    return 1;
  }
  out << "saved " << load.dataset->entries.size() << " parameters of " << load.dataset->unit.serial << " to "
      << parsed.output << '\n';
  return 0;
}

int Diff(const Parsed& parsed, QTextStream& out, QTextStream& err) {
  std::vector<DatasetLoad> sides;
  QStringList titles;
  // With one file the device is side 0, titled "device", and the file side 1; with two files both
  // sides are files.
  if (parsed.files.size() == 1) {
    QString error;
    OpenLine open(parsed, &error);
    if (!error.isEmpty()) {
      err << error << '\n';
      return 2;
    }
    sides.push_back(open.ReadDataset());
    titles << QStringLiteral("device");
  }
  for (const QString& file : parsed.files) {
    sides.push_back(LoadDatasetFile(file));
    titles << file;
  }
  for (const DatasetLoad& side : sides) {
    if (!side.dataset) {
      err << "dataset: " << side.error << '\n';
      return 2;
    }
  }
  // Parse guarantees exactly two sides here.
  const DatasetComparison comparison = CompareDatasets(*sides[0].dataset, *sides[1].dataset);
  if (comparison.failedSide) {
    // failedSide indexes the side, and so its title, that could not be compared.
    err << "dataset: " << titles[static_cast<qsizetype>(*comparison.failedSide)] << ": " << comparison.error << '\n';
    return 2;
  }
  out << DifferencesText(comparison.differences, titles[0], titles[1]);
  return comparison.differences.empty() ? 0 : 1;
}

int Restore(const Parsed& parsed, const QString& folder, const QString& recordsFolder, QTextStream& out,
            QTextStream& err) {
  // The file is loaded before the line is opened, so a bad file never touches the device.
  const DatasetLoad file = LoadDatasetFile(parsed.files.front());
  if (!file.dataset) {
    err << "dataset: " << file.error << " (nothing was written)\n";
    return 2;
  }
  QString error;
  OpenLine open(parsed, &error);
  if (!error.isEmpty()) {
    err << error << " (nothing was written)\n";
    return 2;
  }
  // What will change, before anything is written.
  RegisterImage device{};
  // The plan is drawn from the device's current parameters, and its differences are printed before
  // anything is written.
  if (const std::optional<QString> problem = open.ReadParameters(device)) {
    err << "dataset: " << *problem << "; nothing was written\n";
    return 2;
  }
  RestoreOptions options;
  options.withUnitData = parsed.withUnitData;
  // Over HART the options are adjusted by HartRestoreOptions; over Modbus they pass unchanged.
  std::optional<RestorePlan> plan = PlanRestore(device, *file.dataset, &error, open.Options(options));
  if (!plan) {
    err << "dataset: " << error << "; nothing was written\n";
    return 2;
  }
  out << DifferencesText(plan->differences, QStringLiteral("device"), parsed.files.front());

  // The write is a run in the bench's records, as the window's writes are.
  const vx_ini settings(folder + QString::fromLatin1(kSettingsFileName));
  // Records are open only around the restore; CloseRecords returns text naming anything left
  // unsaved, reported on err.
  OpenRecords(RecordsOptionsFromSettings(settings, recordsFolder));
  RestoreRequest request;
  request.dataset = &*file.dataset;
  request.source = parsed.files.front();
  request.options = options;
  request.lineText = open.Text();
  // The address is taken before the restore so a change made by it can be reported.
  const uint8_t slave = open.line.slave;
  const RestoreOutcome outcome = open.Restore(request);
  const QString unsaved = CloseRecords();
  (outcome.ok ? out : err) << outcome.message << '\n';
  if (!unsaved.isEmpty()) err << "dataset: " << unsaved << '\n';
  // Only a Modbus restore reports a new address or rate, and only when it succeeded.
  if (outcome.ok && !parsed.hart && (outcome.slave != slave || outcome.baud != parsed.baud)) {
    out << "the transmitter now answers at address " << outcome.slave << ", " << outcome.baud << " baud\n";
  }
  return outcome.ok ? 0 : 1;
}

}  // namespace

QString DatasetCommandHelp() {
  return QStringLiteral(
      "usage: tavro dataset save    --port PORT [--id N] [--baud RATE] --output FILE\n"
      "       tavro dataset diff    FILE [FILE2] [--port PORT --id N --baud RATE]\n"
      "       tavro dataset restore FILE --port PORT [--id N] [--baud RATE] [--with-unit-data]\n"
      "PORT as on the strip (COM1, or a device path); --id 1 and --baud 9600 unless given.\n"
      "--hart: over the HART modem on PORT instead (1200 baud 8-O-1; --id and --baud unused);\n"
      "HART writes what \"Sync\" writes, the product texts not (\"HART cannot write, not written\").\n"
      "restore leaves the unit's own calibration and product texts as the unit holds them\n"
      "(\"unit-specific, not written\") unless --with-unit-data is given.\n"
      "diff with one file compares the device with it. Exit status: 0 done or no differences,\n"
      "1 failed or differences found, 2 arguments, files or device that cannot be read.\n");
}

int RunDatasetCommand(const QStringList& arguments, const QString& folder, QTextStream& out, QTextStream& err,
                      const QString& recordsFolder) {
  // --help or -h anywhere wins before any parsing, so even otherwise bad arguments print the help
  // with status 0.
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    out << DatasetCommandHelp();
    return 0;
  }
  QString error;
  const std::optional<Parsed> parsed = Parse(arguments, &error);
  if (!parsed) {
    err << error << '\n' << DatasetCommandHelp();
    return 2;
  }
  // Port names as the window resolves them.
  LoadPortNames(vx_ini(folder + QString::fromLatin1(kSettingsFileName)));
  if (parsed->verb == "save") return Save(*parsed, out, err);
  if (parsed->verb == "diff") return Diff(*parsed, out, err);
  // An empty records folder falls back to the settings folder.
  return Restore(*parsed, folder, recordsFolder.isEmpty() ? folder : recordsFolder, out, err);
}

}  // namespace tavro
