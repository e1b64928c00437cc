#include "reports/office_workbook.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <type_traits>

#ifdef __linux__
#include <sys/prctl.h>

#include <csignal>
#endif

#include "link/shutdown.h"
#include "reports/office_scratch.h"
#include "link/wait.h"
#include "widgets/file_places.h"

namespace tavro {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kDefaultPython[] = "/usr/bin/python3";
constexpr char kBridgeScript[] = "office_bridge.py";
constexpr int kPumpEveryMs = 10;
// The limits of the Excel 97 format: the office would take cells beyond
// them and drop them, silently, on save.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
// How long the bridge may take to end by itself once its input is closed;
// past this it is killed, and the office with it.
constexpr int kGracefulEndMs = 15000;
// A program that is ending gives it less: the office goes with the bridge
// either way, a clean end only spares /tmp the office's pipes.
constexpr int kEndingProgramGraceMs = 2000;
constexpr int kKilledEndMs = 3000;
constexpr qint64 kLogTailBytes = 600;

[[noreturn]] void Throw(const QString& text) { throw WorkbookError(text.toStdString()); }
[[noreturn]] void ThrowLost(const QString& text) { throw WorkbookLost(text.toStdString()); }

// The scratch folders of killed processes go before a new one is made.
QString FreshScratchPattern() {
  RemoveStaleOfficeScratch();
  return OfficeScratchPattern();
}

QString InSeconds(milliseconds ms) { return QString::number(ms.count() / 1000.0) + " s"; }

class OfficeWorkbook final : public Workbook {
 public:
  OfficeWorkbook(const QString& templatePath, const OfficeDeadlines& deadlines);
  ~OfficeWorkbook() override;
  OfficeWorkbook(const OfficeWorkbook&) = delete;
  OfficeWorkbook& operator=(const OfficeWorkbook&) = delete;

  void SelectSheet(int sheet) override;
  void SetCell(int row, int column, const CellValue& value) override;
  void RuleCells(const CellRange& range) override;
  void SetPrintArea(const CellRange& range) override;
  std::string SaveAs(const std::string& path) override;
  void Quit() override;

 private:
  void Request(const QJsonObject& request, milliseconds deadline, const QString& what);
  QString AwaitReply(milliseconds deadline, const QString& what);
  [[noreturn]] void Abandon(const QString& text);
  void RequireOpen(const QString& what) const;
  void End(int graceMs = kGracefulEndMs);
  // Waits up to `ms` for the bridge to end, keeping the window alive.
  bool AwaitEnd(int ms);
  QString Diagnostics() const;
  QJsonObject RangeRequest(const char* command, const CellRange& range, const QString& what) const;

  OfficeDeadlines deadlines_;
  QTemporaryDir scratch_{FreshScratchPattern()};  // the bridge's profile and log; outlives the bridge
  QProcess bridge_;
  bool open_ = false;
};

OfficeWorkbook::OfficeWorkbook(const QString& templatePath, const OfficeDeadlines& deadlines)
    : deadlines_(deadlines) {
  const QString what = QStringLiteral("Cannot open the report template \"%1\"").arg(templatePath);
  const QFileInfo templateFile(templatePath);
  if (!templateFile.isFile()) Throw(what + ": the file does not exist");
  if (!scratch_.isValid()) Throw(what + ": no scratch folder: " + scratch_.errorString());
  const QString script = resourceDir() + kBridgeScript;
  if (!QFileInfo(script).isFile()) Throw(what + ": the office bridge " + script + " is missing");
  const QString python = qEnvironmentVariableIsSet("TAVRO_PYTHON")
                             ? qEnvironmentVariable("TAVRO_PYTHON")
                             : QString::fromLatin1(kDefaultPython);

  bridge_.setProgram(python);
  bridge_.setArguments({script, QStringLiteral("--tmp"), scratch_.path(),
                        templateFile.absoluteFilePath()});
  bridge_.setStandardErrorFile(scratch_.filePath(QStringLiteral("bridge.log")));
#ifdef __linux__
  // Nothing outlives the tool: the bridge dies with this thread, the office
  // with the bridge.
  bridge_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
  bridge_.start();
  if (!bridge_.waitForStarted(static_cast<int>(deadlines_.command.count()))) {
    Throw(what + QStringLiteral(": cannot run Python \"%1\" (install python3-uno, or name "
                                "another interpreter in TAVRO_PYTHON): %2")
                     .arg(python, bridge_.errorString()));
  }
  open_ = true;
  const QString reply = AwaitReply(deadlines_.open, what);
  if (reply == QLatin1String("ok")) return;
  End();  // the bridge ends by itself after a failed start
  if (reply.startsWith(QLatin1String("error "))) Throw(what + ": " + reply.mid(6));
  Throw(what + ": the office bridge answered \"" + reply + "\"" + Diagnostics());
}

OfficeWorkbook::~OfficeWorkbook() {
  if (bridge_.state() != QProcess::NotRunning) End();
}

void OfficeWorkbook::SelectSheet(int sheet) {
  const QString what = QStringLiteral("Cannot select sheet %1").arg(sheet);
  if (sheet < 1) Throw(what + ": sheets count from 1");
  Request({{"cmd", "sheet"}, {"sheet", sheet}}, deadlines_.command, what);
}

void OfficeWorkbook::SetCell(int row, int column, const CellValue& value) {
  const QString what = QStringLiteral("Cannot set the cell at row %1, column %2").arg(row).arg(column);
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) {
    Throw(what + QStringLiteral(": rows run 1-%1, columns 1-%2").arg(kMaxRows).arg(kMaxColumns));
  }
  QJsonObject request{{"row", row}, {"column", column}};
  std::visit(
      [&](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
          request.insert("cmd", "text");
          request.insert("value", QString::fromStdString(v));
        } else {
          // JSON has no NaN or infinity, and a workbook cell holds neither.
          if (!std::isfinite(v)) Throw(what + ": " + QString::number(v) + " is not a number");
          request.insert("cmd", "number");
          request.insert("value", v);
        }
      },
      value);
  Request(request, deadlines_.command, what);
}

QJsonObject OfficeWorkbook::RangeRequest(const char* command, const CellRange& range, const QString& what) const {
  if (range.firstRow < 1 || range.firstColumn < 1 || range.lastRow < range.firstRow ||
      range.lastColumn < range.firstColumn || range.lastRow > kMaxRows || range.lastColumn > kMaxColumns) {
    Throw(what + QStringLiteral(": rows run 1-%1, columns 1-%2, first before last").arg(kMaxRows).arg(kMaxColumns));
  }
  return {{"cmd", command},
          {"first_row", range.firstRow},
          {"first_column", range.firstColumn},
          {"last_row", range.lastRow},
          {"last_column", range.lastColumn}};
}

void OfficeWorkbook::RuleCells(const CellRange& range) {
  const QString what = QStringLiteral("Cannot rule rows %1-%2").arg(range.firstRow).arg(range.lastRow);
  Request(RangeRequest("rule", range, what), deadlines_.command, what);
}

void OfficeWorkbook::SetPrintArea(const CellRange& range) {
  const QString what = QStringLiteral("Cannot set the print area to rows %1-%2").arg(range.firstRow).arg(range.lastRow);
  Request(RangeRequest("print_area", range, what), deadlines_.command, what);
}

std::string OfficeWorkbook::SaveAs(const std::string& path) {
  const QString what = QStringLiteral("Cannot save the workbook as \"%1\"").arg(QString::fromStdString(path));
  std::filesystem::path target(path);
  if (!target.has_filename()) Throw(what + ": the path names no file");
  // As the spreadsheet application does: its own extension when the name
  // has none.
  if (!target.has_extension()) target += ".xls";
  const std::string written = target.string();
  const QString absolute = QFileInfo(QString::fromStdString(written)).absoluteFilePath();
  Request({{"cmd", "save"}, {"path", absolute}}, deadlines_.save, what);
  return written;
}

void OfficeWorkbook::Quit() {
  const QString what = QStringLiteral("Cannot close the office");
  // The answer comes once the office has ended.
  Request({{"cmd", "quit"}}, deadlines_.quit, what);
  open_ = false;
  if (!AwaitEnd(static_cast<int>(deadlines_.command.count()))) End();
}

void OfficeWorkbook::Request(const QJsonObject& request, milliseconds deadline,
                             const QString& what) {
  RequireOpen(what);
  // Compact JSON escapes every control character: one request, one line.
  QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact);
  line += '\n';
  if (bridge_.write(line) != line.size()) {
    Abandon(what + ": cannot write to the office bridge: " + bridge_.errorString());
  }
  const QString reply = AwaitReply(deadline, what);
  if (reply == QLatin1String("ok")) return;
  // A refused request leaves the workbook as it was; anything else means the
  // bridge and this side no longer agree on where they are.
  if (reply.startsWith(QLatin1String("error "))) Throw(what + ": " + reply.mid(6));
  Abandon(what + ": the office bridge answered \"" + reply + "\"" + Diagnostics());
}

QString OfficeWorkbook::AwaitReply(milliseconds deadline, const QString& what) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    if (bridge_.canReadLine()) return QString::fromUtf8(bridge_.readLine()).trimmed();
    // A bridge that ended has had its last output read already.
    if (bridge_.state() == QProcess::NotRunning) {
      const QString how = bridge_.exitStatus() == QProcess::CrashExit
                              ? QStringLiteral("was killed")
                              : QStringLiteral("ended with code %1").arg(bridge_.exitCode());
      Abandon(what + ": the office bridge " + how + " without an answer" + Diagnostics());
    }
    if (ShutdownRequested()) {
      End(kEndingProgramGraceMs);
      ThrowLost(what + ": the program is ending");
    }
    if (Clock::now() >= end) {
      Abandon(what + ": the office did not answer within " + InSeconds(deadline));
    }
    PumpEvents();
    // Also writes what is left of the request.
    bridge_.waitForReadyRead(kPumpEveryMs);
  }
}

void OfficeWorkbook::Abandon(const QString& text) {
  open_ = false;
  bridge_.kill();
  bridge_.waitForFinished(kKilledEndMs);
  ThrowLost(text);
}

void OfficeWorkbook::RequireOpen(const QString& what) const {
  if (!open_) ThrowLost(what + ": the workbook is closed");
}

// With its input closed the bridge finishes the request at hand, closes
// the workbook and ends the office.
void OfficeWorkbook::End(int graceMs) {
  open_ = false;
  bridge_.closeWriteChannel();
  if (!AwaitEnd(graceMs)) {
    bridge_.kill();
    bridge_.waitForFinished(kKilledEndMs);
  }
}

// The office may take seconds to close its document and end; the window
// stays alive meanwhile. A program that is ending pumps nothing more.
bool OfficeWorkbook::AwaitEnd(int ms) {
  const auto end = Clock::now() + milliseconds(ms);
  while (bridge_.state() != QProcess::NotRunning) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    if (!ShutdownRequested()) PumpEvents();
    bridge_.waitForFinished(static_cast<int>(std::min<long long>(left, kPumpEveryMs)));
  }
  return true;
}

// The end of what the bridge and the office wrote to their error output.
QString OfficeWorkbook::Diagnostics() const {
  QFile log(scratch_.filePath(QStringLiteral("bridge.log")));
  if (!log.open(QIODevice::ReadOnly)) return {};
  if (log.size() > kLogTailBytes) log.seek(log.size() - kLogTailBytes);
  const QString tail = QString::fromUtf8(log.readAll()).simplified();
  return tail.isEmpty() ? QString() : " [" + tail + "]";
}

}  // namespace

std::unique_ptr<Workbook> OpenOfficeTemplate(const std::string& templatePath) {
  return OpenOfficeTemplate(templatePath, OfficeDeadlines{});
}

std::unique_ptr<Workbook> OpenOfficeTemplate(const std::string& templatePath,
                                             const OfficeDeadlines& deadlines) {
  return std::make_unique<OfficeWorkbook>(QString::fromStdString(templatePath), deadlines);
}

}  // namespace tavro
