#pragma once
// The record of one run: a procedure (calibration, QC test, the one-button
// run) or a write to the transmitter (parameter "Sync", product data). Its
// id is made on the bench, so a run forwarded twice is still one run.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tavro {

// A database that cannot be opened, read or written; the text says which
// and why.
class RecordsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class RunKind {
  kDistanceCalibration,  // "Auto"
  kTwoPointCalibration,
  kCurrentCalibration,
  kQcVerify,
  kOneButton,
  kParameterSync,
  kProductData,
  kTableWrite,  // "Write" and "Clear" of the calibration table
  kDatasetWrite,  // a dataset or a recipe written to the transmitter
};
inline constexpr RunKind kAllRunKinds[] = {RunKind::kDistanceCalibration, RunKind::kTwoPointCalibration,
                                           RunKind::kCurrentCalibration,  RunKind::kQcVerify,
                                           RunKind::kOneButton,           RunKind::kParameterSync,
                                           RunKind::kProductData,         RunKind::kTableWrite,
                                           RunKind::kDatasetWrite};

// kRunning until the run ends; kInterrupted for a run the program did not
// live to end (a crash, a kill, a power loss), found at the next start.
enum class Outcome { kRunning, kPass, kFail, kStopped, kError, kInterrupted };
inline constexpr Outcome kAllOutcomes[] = {Outcome::kRunning, Outcome::kPass,  Outcome::kFail,
                                           Outcome::kStopped, Outcome::kError, Outcome::kInterrupted};

enum class Verdict { kNone, kPass, kFail };

// The texts stored in the database ("qc_verify", "pass", ...).
QString KindText(RunKind kind);
QString OutcomeText(Outcome outcome);
QString VerdictText(Verdict verdict);
std::optional<RunKind> KindFromText(const QString& text);
std::optional<Outcome> OutcomeFromText(const QString& text);
Verdict VerdictFromText(const QString& text);

// The unit: what the operator typed for it and what the transmitter said of
// itself.
struct UnitIdentity {
  QString name;       // "產品名稱"
  QString model;      // "產品型號", written to the transmitter as its serial
  QString date;       // "檢驗日期"
  QString workOrder;  // "工單號碼"
  QString customer;   // "客戶名稱"
  QString firmware;   // as the transmitter reports it
  QString deviceName, deviceSerial, deviceDate;  // the product texts the transmitter holds
  bool operator==(const UnitIdentity&) const = default;
};

struct StationIdentity {
  QString host;
  QString version;
  QString mode;  // "design" (the line's own timings) or "fast"
  QString operatorName;
  QString name;  // the station as "Setting.ini" names it (several may share a host)
  bool operator==(const StationIdentity&) const = default;
};

struct Instruments {
  QString meter{};            // the meter's answer to *IDN?, empty when it did not answer
  QString stageKind{};        // "6m", "4m", "2m"
  QString stagePort{};
  QString transmitterLine{};  // "COM1 9600 baud, address 1"
  bool operator==(const Instruments&) const = default;
};

// One measurement or one fact of a step: a reading against its limits, a
// register written (its old value in `previous`), a text.
struct Measurement {
  int seq = 0;     // from 1 in the order taken
  QString step;    // "point 3", "position 1", "4 mA trim", "registers"
  QString name;    // "current", "error", "register 4297"
  std::optional<double> value;
  std::optional<double> previous;
  QString unit;    // "mA", "mm", "count"
  std::optional<double> low, high;
  std::optional<double> position;  // the target's distance, mm
  Verdict verdict = Verdict::kNone;
  QString text;
  QDateTime takenAt;
  bool operator==(const Measurement&) const = default;
};

struct RunField {
  QString name;
  QString value;
  bool operator==(const RunField&) const = default;
};

struct Attachment {
  QString name;
  QString contentType;
  QByteArray data;
  bool operator==(const Attachment&) const = default;
};

struct RunRecord {
  QString id;
  QString parentId;  // the one-button run a procedure ran in
  RunKind kind = RunKind::kQcVerify;
  QDateTime startedAt;
  QDateTime endedAt;  // invalid while running
  Outcome outcome = Outcome::kRunning;
  QString message;
  UnitIdentity unit;
  StationIdentity station;
  Instruments instruments;
  std::vector<RunField> fields;  // the settings the run used, by name
  std::vector<Measurement> measurements;
  std::vector<Attachment> attachments;

  // The field's value, empty when absent.
  QString Field(const QString& name) const;
  bool operator==(const RunRecord&) const = default;
};

// A new random (version 4) UUID, without braces.
QString NewRunId();

// Times as stored: UTC, ISO 8601 with milliseconds.
QString StoredTime(const QDateTime& time);
QDateTime TimeFromStored(const QString& text);

}  // namespace tavro
