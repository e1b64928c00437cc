/*
 * Carries out the records subcommand. Parse turns the arguments into a verb, a run filter, an
 * optional run id and optional paths. RunRecordsCommand picks the database, opens it read-only and
 * dispatches to list, show or export. Show prints one run as key lines, followed by a
 * tab-separated measurement table. Argument errors exit with 2 and print the help. A missing
 * database, an unknown run or an output failure exits with 1, and any RecordsError from the store
 * is caught in one place.
 */
#include "app/records/records_command.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

#include "records/model/csv.h"
#include "records/store/run_export.h"
#include "records/queries/run_queries.h"
#include "records/store/local_store.h"

namespace tavro {
namespace {

// An empty database means the caller's default path, and an empty output means CSV on the out
// stream.
struct Parsed {
  QString verb;
  QString runId;
  RunFilter filter;
  QString database;
  QString output;
};

// Returns nullopt rather than an invalid QDate, so Parse can name the bad text in its error.
std::optional<QDate> Day(const QString& text) {
  const QDate day = QDate::fromString(text, Qt::ISODate);
  if (!day.isValid()) return std::nullopt;
  return day;
}

// nullopt with the reason in `error`.
std::optional<Parsed> Parse(const QStringList& arguments, QString* error) {
  Parsed parsed;
  if (arguments.isEmpty()) {
    *error = QStringLiteral("records: list, show or export?");
    return std::nullopt;
  }
  parsed.verb = arguments.front();
  if (parsed.verb != "list" && parsed.verb != "show" && parsed.verb != "export") {
    *error = QStringLiteral("records: unknown verb \"%1\"").arg(parsed.verb);
    return std::nullopt;
  }
  // list pages at 200 rows unless --limit is given. show and export start at 0, the same value the
  // records window passes when it wants every matching run.
  parsed.filter.limit = parsed.verb == "list" ? 200 : 0;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& option = arguments[i];
    // The next argument is read ahead for every option; only options that call need() consume it.
    const bool hasValue = i + 1 < arguments.size();
    const QString value = hasValue ? arguments[i + 1] : QString();
    // need() records the error when the value is missing and always steps i past the value. The
    // caller returns nullopt whenever it yields false.
    const auto need = [&]() {
      if (!hasValue) *error = QStringLiteral("records: %1 needs a value").arg(option);
      ++i;
      return hasValue;
    };
    if (option == "--serial") {
      if (!need()) return std::nullopt;
      parsed.filter.serial = value;
    } else if (option == "--work-order") {
      if (!need()) return std::nullopt;
      parsed.filter.workOrder = value;
    } else if (option == "--kind") {
      if (!need()) return std::nullopt;
      parsed.filter.kind = KindFromText(value);
      if (!parsed.filter.kind) {
        *error = QStringLiteral("records: no kind \"%1\"").arg(value);
        return std::nullopt;
      }
    } else if (option == "--outcome") {
      if (!need()) return std::nullopt;
      parsed.filter.outcome = OutcomeFromText(value);
      if (!parsed.filter.outcome) {
        *error = QStringLiteral("records: no outcome \"%1\"").arg(value);
        return std::nullopt;
      }
    } else if (option == "--from" || option == "--to") {
      if (!need()) return std::nullopt;
      const std::optional<QDate> day = Day(value);
      if (!day) {
        *error = QStringLiteral("records: %1 expects YYYY-MM-DD, not \"%2\"").arg(option, value);
        return std::nullopt;
      }
      (option == "--from" ? parsed.filter.from : parsed.filter.to) = *day;
    } else if (option == "--limit") {
      if (!need()) return std::nullopt;
      bool ok = false;
      // Non-numeric text and negative numbers are refused; 0 is accepted.
      parsed.filter.limit = value.toInt(&ok);
      if (!ok || parsed.filter.limit < 0) {
        *error = QStringLiteral("records: --limit expects a whole number, not \"%1\"").arg(value);
        return std::nullopt;
      }
    } else if (option == "--db") {
      if (!need()) return std::nullopt;
      parsed.database = value;
    } else if (option == "--output") {
      if (!need()) return std::nullopt;
      parsed.output = value;
    } else if (parsed.verb == "show" && parsed.runId.isEmpty() && !option.startsWith("--")) {
      parsed.runId = option;
    } else {
      *error = QStringLiteral("records: unknown option \"%1\"").arg(option);
      return std::nullopt;
    }
  }
  // The run id is checked after the loop, so it may come before or after the options.
  if (parsed.verb == "show" && parsed.runId.isEmpty()) {
    *error = QStringLiteral("records: show needs a run id");
    return std::nullopt;
  }
  return parsed;
}

// Absent values become empty cells. Present values are printed with 15 significant digits.
QString Optional(std::optional<double> value) { return value ? QString::number(*value, 'g', 15) : QString(); }

void Show(const RunRecord& run, QTextStream& out) {
  const auto line = [&](const char* key, const QString& value) { out << key << ": " << value << '\n'; };
  line("id", run.id);
  line("kind", KindText(run.kind));
  // "in run" appears only when the run has a parent.
  if (!run.parentId.isEmpty()) line("in run", run.parentId);
  line("started", StoredTime(run.startedAt));
  line("ended", StoredTime(run.endedAt));
  line("outcome", OutcomeText(run.outcome));
  line("message", run.message);
  line("unit", QStringLiteral("%1 / %2 / %3").arg(run.unit.name, run.unit.model, run.unit.date));
  line("work order", run.unit.workOrder);
  line("customer", run.unit.customer);
  line("transmitter", QStringLiteral("firmware %1, serial %2").arg(run.unit.firmware, run.unit.deviceSerial));
  line("station", QStringLiteral("%1 on %2, version %3, %4 mode, operator %5")
                      .arg(run.station.name, run.station.host, run.station.version, run.station.mode,
                           run.station.operatorName));
  line("meter", run.instruments.meter);
  line("stage", QStringLiteral("%1 on %2").arg(run.instruments.stageKind, run.instruments.stagePort));
  line("line", run.instruments.transmitterLine);
  for (const RunField& field : run.fields) out << "field " << field.name << ": " << field.value << '\n';
  // The header names the columns written for each measurement below, in the same order.
  out << "seq\tstep\tname\tvalue\tbefore\tunit\tlow\thigh\tposition\tverdict\ttext\n";
  for (const Measurement& m : run.measurements) {
    out << m.seq << '\t' << m.step << '\t' << m.name << '\t' << Optional(m.value) << '\t' << Optional(m.previous)
        << '\t' << m.unit << '\t' << Optional(m.low) << '\t' << Optional(m.high) << '\t' << Optional(m.position)
        << '\t' << VerdictText(m.verdict) << '\t' << m.text << '\n';
  }
}

}  // namespace

QString RecordsCommandHelp() {
  return QStringLiteral(
      "usage: tavro records list   [filters] [--limit N] [--db PATH]\n"
      "       tavro records show   RUN-ID [--db PATH]\n"
      "       tavro records export [filters] [--output FILE] [--db PATH]\n"
      "filters: --serial S --work-order W --kind KIND --outcome OUTCOME --from YYYY-MM-DD --to YYYY-MM-DD\n"
      "kinds: distance_calibration two_point_calibration current_calibration qc_verify one_button\n"
      "       parameter_sync product_data calibration_table_write dataset_write\n"
      "outcomes: running pass fail stopped error interrupted\n");
}

int RunRecordsCommand(const QStringList& arguments, const QString& defaultDatabase, QTextStream& out,
                      QTextStream& err) {
  // Help is checked before parsing, so it wins even over an unknown verb or a bad option.
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    out << RecordsCommandHelp();
    return 0;
  }
  QString error;
  const std::optional<Parsed> parsed = Parse(arguments, &error);
  if (!parsed) {
    err << error << '\n' << RecordsCommandHelp();
    return 2;
  }
  const QString path = parsed->database.isEmpty() ? defaultDatabase : parsed->database;
  // A missing file is reported before any attempt to open the store, with its path.
  if (!QFileInfo::exists(path)) {
    err << "records: no records database at " << path << '\n';
    return 1;
  }
  try {
    LocalStore store(path, LocalStore::Access::kRead);
    if (parsed->verb == "list") {
      for (const RunSummary& run : ListRuns(store.db(), parsed->filter)) {
        // Each list line gives start time, id, kind, outcome, serial, work order, measurement
        // count and message, separated by tabs.
        out << StoredTime(run.startedAt) << '\t' << run.id << '\t' << KindText(run.kind) << '\t'
            << OutcomeText(run.outcome) << '\t' << run.serial << '\t' << run.workOrder << '\t' << run.measurements
            << '\t' << run.message << '\n';
      }
      return 0;
    }
    if (parsed->verb == "show") {
      const std::optional<RunRecord> run = store.LoadRun(parsed->runId);
      // An unknown run id exits with 1, like a database that cannot be read.
      if (!run) {
        err << "records: no run " << parsed->runId << '\n';
        return 1;
      }
      Show(*run, out);
      return 0;
    }
    // Anything past list and show is export, since Parse admits only these three verbs.
    const std::vector<RunSummary> runs = ListRuns(store.db(), parsed->filter);
    // With --output, ExportRunsCsv writes the file and the run count goes to err, leaving out free
    // of anything but data.
    if (!parsed->output.isEmpty()) {
      std::vector<QString> ids;
      for (const RunSummary& run : runs) ids.push_back(run.id);
      QString why;
      const std::optional<int> written = ExportRunsCsv(store, ids, parsed->output, &why);
      if (!written) {
        err << "records: cannot write " << parsed->output << ": " << why << '\n';
        return 1;
      }
      err << "records: " << *written << " runs written to " << parsed->output << '\n';
      return 0;
    }
    // Without --output, the CSV goes to out. A listed summary whose run LoadRun does not return is
    // skipped.
    out << CsvHeader();
    for (const RunSummary& summary : runs) {
      if (const std::optional<RunRecord> run = store.LoadRun(summary.id)) out << CsvLines(*run);
    }
    // The stream is flushed before its status is read, so a write failure held in the buffer still
    // shows up.
    out.flush();
    if (out.status() != QTextStream::Ok) {
      err << "records: the output could not be written\n";
      return 1;
    }
    return 0;
  } catch (const RecordsError& e) {
    err << "records: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace tavro
