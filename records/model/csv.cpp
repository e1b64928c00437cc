/*
 * Formats runs as CSV text. CsvHeader names 34 columns: 22 run columns and 12 measurement columns.
 * CsvLines builds the run's 22 fields once as a prefix and writes it before the 12 measurement
 * fields of each line. Texts pass through TextField, which guards formula starts and then quotes
 * through CsvField. Times and numbers are written as they are.
 */
#include "records/model/csv.h"

#include <QStringList>

namespace tavro {
namespace {

// An absent number is an empty field; 15 significant digits hide binary noise, so 0.1 + 0.2 is
// written as 0.3.
QString Number(std::optional<double> value) { return value ? QString::number(*value, 'g', 15) : QString(); }

// A text a spreadsheet would evaluate.
QString TextField(const QString& text) {
  // A leading minus counts too, so a text "-5" is written as "'-5".
  static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
  // The apostrophe goes first and quoting after, so "=a,b" becomes "'=a,b" in double quotes.
  if (!text.isEmpty() && kFormulaStarts.contains(text.front())) return CsvField(QLatin1Char('\'') + text);
  return CsvField(text);
}

}  // namespace

QString CsvField(const QString& text) {
  // Anything without a comma, quote or line end goes bare; this is what keeps most fields
  // unquoted.
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
      !text.contains(QLatin1Char('\r'))) {
    return text;
  }
  QString quoted = text;
  // Inner quotes are doubled: a"b is written as "a""b".
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvHeader() {
  return QStringLiteral(
      "run_id,kind,started_at,ended_at,outcome,message,unit_name,unit_model,unit_date,work_order,customer,"
      "device_firmware,device_serial,station_host,station_name,program_version,station_mode,operator_name,meter,stage_kind,"
      "stage_port,transmitter_line,seq,step,name,value,previous,unit,low,high,position,verdict,text,taken_at\n");
}

QString CsvLines(const RunRecord& run) {
  QStringList head{TextField(run.id),
                   TextField(KindText(run.kind)),
                   StoredTime(run.startedAt),
                   StoredTime(run.endedAt),
                   TextField(OutcomeText(run.outcome)),
                   TextField(run.message),
                   TextField(run.unit.name),
                   TextField(run.unit.model),
                   TextField(run.unit.date),
                   TextField(run.unit.workOrder),
                   TextField(run.unit.customer),
                   TextField(run.unit.firmware),
                   TextField(run.unit.deviceSerial),
                   TextField(run.station.host),
                   TextField(run.station.name),
                   TextField(run.station.version),
                   TextField(run.station.mode),
                   TextField(run.station.operatorName),
                   TextField(run.instruments.meter),
                   TextField(run.instruments.stageKind),
                   TextField(run.instruments.stagePort),
                   TextField(run.instruments.transmitterLine)};
  const QString prefix = head.join(QLatin1Char(','));
  // Twelve commas give twelve empty measurement fields, so the line still has 34 columns.
  if (run.measurements.empty()) return prefix + QStringLiteral(",,,,,,,,,,,,\n");
  QString lines;
  for (const Measurement& m : run.measurements) {
    const QStringList tail{QString::number(m.seq), TextField(m.step),    TextField(m.name),
                           Number(m.value),        Number(m.previous),   TextField(m.unit),
                           Number(m.low),          Number(m.high),       Number(m.position),
                           VerdictText(m.verdict), TextField(m.text),    StoredTime(m.takenAt)};
    // Lines end with a bare \n.
    lines += prefix + QLatin1Char(',') + tail.join(QLatin1Char(',')) + QLatin1Char('\n');
  }
  return lines;
}

}  // namespace tavro
