/*
 * Runs the `echo` verbs for scripts. RunEchoCommand picks BuildGolden or Check by the leading
 * words. Each reads options that take one value, plus bare file names, and any bad argument goes
 * through Usage, which prints the reason and the help text and returns 2. BuildGolden only reports
 * success once the golden curve survives a JSON round trip, is saved, and reads back from disk
 * equal to what was built. Check prints one line per measurement and returns 0 on pass and 1 on
 * fail.
 */
#include "app/echo/echo_command.h"

#include <QFileInfo>
#include <cmath>
#include <vector>

#include "analysis/model/curve_csv.h"
#include "analysis/model/echo_check.h"
#include "analysis/model/golden_curve.h"

namespace tavro {
namespace {

// The margin in counts when --margin is absent; any finite value of 0 or more may replace it.
constexpr double kDefaultMargin = 30;

int Usage(QTextStream& err, const QString& why) {
  err << "echo: " << why << "\n" << EchoCommandHelp();
  err.flush();
  return 2;
}

int BuildGolden(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  QStringList files;
  QString output, model;
  double margin = kDefaultMargin;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (!a.startsWith('-')) {
      files << a;
      continue;
    }
    // Every option takes the next argument as its value, even one starting with '-': "--margin -5"
    // reads "-5" and is then refused as negative. A repeated option keeps its last value.
    if (i + 1 >= arguments.size()) return Usage(err, QStringLiteral("%1 needs a value").arg(a));
    const QString value = arguments[++i];
    if (a == "-o" || a == "--output") {
      output = value;
    } else if (a == "--model") {
      model = value;
    } else if (a == "--margin") {
      bool ok = false;
      margin = value.toDouble(&ok);
      if (!ok || !std::isfinite(margin) || margin < 0) {
        return Usage(err, QStringLiteral("--margin expects counts of 0 or more, not \"%1\"").arg(value));
      }
    } else {
      return Usage(err, QStringLiteral("unknown option \"%1\"").arg(a));
    }
  }
  if (output.isEmpty()) return Usage(err, QStringLiteral("golden build needs -o FILE"));
  if (files.isEmpty()) return Usage(err, QStringLiteral("golden build needs the good units' curve files"));
  // TDR6-CA.golden is the golden curve of TDR6-CA.
  if (model.isEmpty()) model = QFileInfo(output).completeBaseName();
  // Curves load in the order given, and the first unreadable file ends the run with status 2
  // before any golden curve is built.
  std::vector<EchoCurve> curves;
  for (const QString& file : files) {
    CurveCsvRead read = LoadCurveCsv(file);
    if (!read.curve) {
      err << "echo: " << read.error << "\n";
      return 2;
    }
    curves.push_back(std::move(*read.curve));
  }
  const GoldenBuild build = BuildGoldenCurve(model, curves, margin);
  if (!build.golden) {
    err << "echo: no golden curve: " << build.error << "\n";
    return 1;
  }
  // A curve file may carry what the golden file may not (a marker past the
  // last sample): a file every later check would refuse is no golden curve,
  // and it does not replace one that is there.
  if (const GoldenBuild again = GoldenFromJson(GoldenToJson(*build.golden)); !again.golden) {
    err << "echo: no golden curve: it would not load again: " << again.error << "\n";
    return 1;
  }
  if (const std::optional<QString> failed = SaveGoldenFile(output, *build.golden)) {
    err << "echo: " << *failed << "\n";
    return 2;
  }
  // A read-back that fails to load and one that loads but differs both give status 2; the load
  // error is appended only in the first case.
  if (const GoldenBuild written = LoadGoldenFile(output); !written.golden || *written.golden != *build.golden) {
    err << "echo: " << output << " does not read back as written"
        << (written.golden ? QString() : QStringLiteral(": ") + written.error) << "\n";
    return 2;
  }
  const GoldenCurve& g = *build.golden;
  // The last sample is firstIndex + size - 1: firstIndex 10 with 500 median values prints "samples
  // 10-509". The cast keeps the sum signed.
  out << QStringLiteral("golden curve of %1 from %2 curves, samples %3-%4, margin %5, written to %6\n")
             .arg(g.model)
             .arg(g.curves)
             .arg(g.firstIndex)
             .arg(g.firstIndex + static_cast<int64_t>(g.median.size()) - 1)
             .arg(g.margin)
             .arg(output);
  return 0;
}

int Check(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  QStringList files;
  QString golden;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (!a.startsWith('-')) {
      files << a;
      continue;
    }
    if (i + 1 >= arguments.size()) return Usage(err, QStringLiteral("%1 needs a value").arg(a));
    const QString value = arguments[++i];
    if (a == "--golden") {
      golden = value;
    } else {
      return Usage(err, QStringLiteral("unknown option \"%1\"").arg(a));
    }
  }
  // Exactly one curve file is accepted; none or two is a usage error, as is a missing --golden.
  if (files.size() != 1 || golden.isEmpty()) return Usage(err, QStringLiteral("check takes one curve file and --golden FILE"));
  const GoldenBuild load = LoadGoldenFile(golden);
  if (!load.golden) {
    err << "echo: " << load.error << "\n";
    return 2;
  }
  const CurveCsvRead read = LoadCurveCsv(files.front());
  if (!read.curve) {
    err << "echo: " << read.error << "\n";
    return 2;
  }
  // A curve that cannot be checked at all gives status 2, kept apart from a failed check, which
  // gives 1.
  const EchoCheck check = CheckEcho(read.curve->View(), *load.golden);
  if (!check.error.isEmpty()) {
    err << "echo: no check: " << check.error << "\n";
    return 2;
  }
  for (const EchoCheckMeasurement& m : check.measurements) {
    // A measurement with a number shows it to two decimals, e.g. 12.5 as "12.50"; without one its
    // text is shown.
    const QString value = m.value ? QString::number(*m.value, 'f', 2) : m.text;
    out << QStringLiteral("%1: %2 %3 (%4 to %5) %6\n")
               .arg(m.name, value, m.unit)
               .arg(m.low)
               .arg(m.high)
               .arg(m.pass ? QStringLiteral("pass") : QStringLiteral("FAIL"));
  }
  out << (check.pass ? "PASS\n" : "FAIL\n");
  return check.pass ? 0 : 1;
}

}  // namespace

QString EchoCommandHelp() {
  return QStringLiteral(
      "usage: tavro echo golden build CURVE.csv CURVE.csv CURVE.csv ... -o FILE [--model M] [--margin COUNTS]\n"
      "       tavro echo check CURVE.csv --golden FILE\n"
      "curve files: the CSV of an echo export (sample,value,max,first,second,end)\n"
      "exit status: 0 done (check: pass), 1 no golden curve or the check failed,\n"
      "             2 arguments not understood or a file that cannot be read or written\n");
}

int RunEchoCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  int status = 2;
  if (arguments.size() >= 2 && arguments[0] == "golden" && arguments[1] == "build") {
    status = BuildGolden(arguments.mid(2), out, err);
  } else if (!arguments.isEmpty() && arguments[0] == "check") {
    status = Check(arguments.mid(1), out, err);
  } else if (arguments.isEmpty() || arguments[0] == "--help") {
    (arguments.isEmpty() ? err : out) << EchoCommandHelp();
    // No arguments print the help to err with status 2; "--help" prints it to out with status 0.
    status = arguments.isEmpty() ? 2 : 0;
  } else {
    // "golden" without "build" also lands here, and the whole argument list is quoted.
    status = Usage(err, QStringLiteral("unknown verb \"%1\"").arg(arguments.join(' ')));
  }
  out.flush();
  err.flush();
  return status;
}

}  // namespace tavro
