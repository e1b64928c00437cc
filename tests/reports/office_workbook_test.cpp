/*
 * Tests of the office-backed Workbook. A template is opened with OpenOfficeTemplate, cells are
 * set, and the workbook is saved as .xls and read back through test::ReadXls, a reader independent
 * of the office. Other tests check that refused requests throw WorkbookError, that Quit,
 * destruction, RequestShutdown or a killed tool leave no office process, profile folder or socket
 * behind, and that waits keep calling the pump given to SetEventPump. TAVRO_PYTHON pointed at
 * SilentInterpreter gives a bridge that never answers, for the deadline and shutdown tests.
 */
#include "reports/office_workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <signal.h>

#include "link/shutdown.h"
#include "link/wait.h"
#include "tests/reports/office_test_support.h"
#include "tests/support/timing_verdict.h"
#include "widgets/skin.h"

namespace tavro {
namespace {

using SteadyClock = std::chrono::steady_clock;
using test::MsSince;

// Row and column are 1-based, as SetCell takes them; name is the A1 key the reader's JSON uses;
// value holds a std::string or a double.
struct Cell {
  int row;
  int column;
  QString name;
  CellValue value;
};

QString CellName(int row, int column) {
  // One letter per column, so only columns 1-26 are named: row 21, column 2 gives "B21".
  return QString(QChar('A' + column - 1)) + QString::number(row);
}

// The report's first sheet as the QC test fills it: text that looks like a
// number stays text, text with quotes, a tab, a line break and Chinese, the
// points as numbers.
std::vector<Cell> ReportSheetCells() {
  std::vector<Cell> cells = {
      {3, 3, "C3", std::string("TDR-6000 導波雷達液位計 \"高溫型\"\n第二行")},
      {4, 3, "C4", std::string("客戶\t(台中廠) 'A&B' <x>")},
      {5, 3, "C5", std::string("KT-6000-H")},
      {3, 6, "F3", std::string("12")},
      {3, 8, "H3", std::string("2024/06/11")},
      {4, 6, "F4", std::string("WO-2024-0611")},
      {12, 4, "D12", std::string("6000")},
      {26, 3, "C26", std::string("5")},
  };
  // Long binary fractions check that full double precision survives the round trip, since
  // ExpectCells compares with EXPECT_DOUBLE_EQ.
  const double currents[] = {4.0, 6.666666666666667, 12.25, 17.333333333333332, 19.999};
  for (int k = 0; k < 5; ++k) {
    // Column B, rows 21-25, gets 500, 1750, 3000, 4250 and 5500.
    cells.push_back({21 + k, 2, CellName(21 + k, 2), 500.0 + 1250.0 * k});
    cells.push_back({21 + k, 3, CellName(21 + k, 3), currents[k]});
  }
  return cells;
}

// The second sheet: parameters, DAC values, choice texts, the calibration
// table as "raw,distance" texts.
std::vector<Cell> ParameterSheetCells() {
  std::vector<Cell> cells;
  cells.push_back({5, 5, "E5", std::string("V2.13 韌體")});
  for (int row = 6; row <= 22; ++row) {
    // Digit strings such as "607" for row 6 must come back as text, not numbers.
    cells.push_back({row, 5, CellName(row, 5), std::to_string(row * 100 + 7)});
  }
  for (int row = 5; row <= 22; ++row) {
    cells.push_back({row, 11, CellName(row, 11), "選項 " + std::to_string(row) + " mA"});
  }
  for (int i = 0; i < 20; ++i) {
    // Six pairs per row, from column C on every second column: i = 7 gives E27 with "1759,2100"; i
    // = 19 gives E29.
    const int row = 26 + i / 6;
    const int column = 3 + 2 * (i % 6);
    cells.push_back({row, column, CellName(row, column),
                     std::to_string(1500 + 37 * i) + "," + std::to_string(300 * i)});
  }
  return cells;
}

void Fill(Workbook& workbook, const std::vector<Cell>& cells) {
  for (const Cell& cell : cells) workbook.SetCell(cell.row, cell.column, cell.value);
}

// Every written cell reads back with its type and value.
void ExpectCells(const QJsonObject& readBack, const std::vector<Cell>& cells, const char* sheet) {
  for (const Cell& cell : cells) {
    SCOPED_TRACE(QStringLiteral("%1!%2").arg(sheet, cell.name).toStdString());
    const QJsonArray got = readBack.value(cell.name).toArray();
    // ASSERT returns from ExpectCells, so the first missing cell ends the check for the rest of
    // the sheet.
    ASSERT_EQ(got.size(), 2) << "cell is empty";
    // The variant's alternative decides the expected reader type; text must match byte for byte
    // after the UTF-8 conversion.
    if (const auto* text = std::get_if<std::string>(&cell.value)) {
      EXPECT_EQ(got[0].toString(), "text");
      EXPECT_EQ(got[1].toString().toStdString(), *text);
    } else {
      EXPECT_EQ(got[0].toString(), "number");
      EXPECT_DOUBLE_EQ(got[1].toDouble(), std::get<double>(cell.value));
    }
  }
}

class OfficeWorkbook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    // Every test needs the template beside the executable; without it, the tests stop here with
    // its path.
    ASSERT_TRUE(QFileInfo(QString::fromStdString(templatePath)).isFile()) << templatePath;
  }
  void TearDown() override {
    // The pump and the shutdown request are global state, so both are cleared before the next test
    // runs.
    SetEventPump(nullptr);
    ClearShutdownRequest();
  }

  QString Scratch(const QString& name) const { return scratch.filePath(name); }

  // A stand-in for the interpreter that records its process id and never
  // answers.
  QString SilentInterpreter() const {
    const QString path = Scratch("silent-python");
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its own id and then execs sleep, so the recorded id is that of the process
    // that sleeps 600 s without writing anything.
    script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 600\n")
                     .arg(Scratch("silent.pid"))
                     .toUtf8());
    script.close();
    // The owner must be able to execute it, because it is run as the interpreter.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }

  pid_t SilentInterpreterPid() const {
    // It writes its id as it starts; the open may give up before that.
    for (int i = 0; i < 200; ++i) {
      QFile file(Scratch("silent.pid"));
      if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        // A trailing newline means the id is fully written; the loop gives up with 0 after 200
        // tries of 10 ms, about 2 s.
        if (text.endsWith('\n')) return static_cast<pid_t>(text.trimmed().toInt());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  QTemporaryDir scratch;
  const std::string templatePath = test::ReportTemplatePath();
};

TEST_F(OfficeWorkbook, FilledTemplateSavedAsXlsReadsBackCellForCellWithTheTemplateIntact) {
  QString error;
  // The blank template is read first, so that captions and print settings can be compared after
  // the save.
  const QJsonObject original = test::ReadXls(QString::fromStdString(templatePath), &error);
  ASSERT_FALSE(original.isEmpty()) << error.toStdString();

  auto workbook = OpenOfficeTemplate(templatePath);
  const auto report = ReportSheetCells();
  const auto parameters = ParameterSheetCells();
  Fill(*workbook, report);
  // Sheets count from 1, so 2 is the parameter sheet.
  workbook->SelectSheet(2);
  Fill(*workbook, parameters);
  const std::string base = Scratch("WO-2024-0611-20240611 10_00_00 報告").toStdString();
  // A base without extension gains ".xls", and SaveAs returns the path it actually wrote.
  EXPECT_EQ(workbook->SaveAs(base), base + ".xls");
  workbook->Quit();
  // The check runs right after Quit, so Quit is expected to end the office before it returns.
  EXPECT_TRUE(test::OfficesOfThisProcess().empty()) << "Quit left the office running";

  const QString saved = QString::fromStdString(base + ".xls");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(base)));
  const QJsonObject readBack = test::ReadXls(saved, &error);
  ASSERT_FALSE(readBack.isEmpty()) << error.toStdString();
  const QJsonArray sheets = readBack.value("sheets").toArray();
  ASSERT_EQ(sheets.size(), 2);

  const std::vector<Cell>* written[] = {&report, &parameters};
  for (int sheet = 0; sheet < 2; ++sheet) {
    const QJsonObject cells = test::SheetCells(readBack, sheet);
    const QJsonObject before = test::SheetCells(original, sheet);
    const QString name = sheets[sheet].toObject().value("name").toString();
    ExpectCells(cells, *written[sheet], name.toUtf8().constData());
    QSet<QString> writtenNames;
    for (const Cell& cell : *written[sheet]) writtenNames.insert(cell.name);
    // Captions and title as they were; nothing else appeared.
    for (auto it = before.begin(); it != before.end(); ++it) {
      // Template cells left unwritten must keep their type and value.
      if (writtenNames.contains(it.key())) continue;
      EXPECT_EQ(cells.value(it.key()), it.value()) << name.toStdString() << "!" << it.key().toStdString();
    }
    // Any cell in the saved file must be either written or from the template.
    for (auto it = cells.begin(); it != cells.end(); ++it) {
      EXPECT_TRUE(writtenNames.contains(it.key()) || before.contains(it.key()))
          << "unexpected cell " << name.toStdString() << "!" << it.key().toStdString();
    }
    // Still printable as the template was.
    const QJsonObject page = sheets[sheet].toObject();
    const QJsonObject templatePage = original.value("sheets").toArray()[sheet].toObject();
    // Sheet name and print setup compare as whole JSON values against the template's.
    for (const char* key : {"name", "print_area", "paper", "fit_width", "fit_to_page", "landscape"}) {
      EXPECT_EQ(page.value(key), templatePage.value(key)) << name.toStdString() << " " << key;
    }
  }
}

TEST_F(OfficeWorkbook, SaveAsAddsXlsOnlyToAFileNameWithoutExtension) {
  // A folder name with a dot checks that only the file name is searched for an extension.
  ASSERT_TRUE(QDir(scratch.path()).mkpath("run.2024"));
  struct Case {
    QString given;
    QString written;
  };
  const Case cases[] = {
      {"plain", "plain.xls"},
      {"given.xls", "given.xls"},
      {"other.v1", "other.v1"},
      {"run.2024/inside", "run.2024/inside.xls"},  // a dot in the folder is no extension
  };
  auto workbook = OpenOfficeTemplate(templatePath);
  workbook->SetCell(3, 3, std::string("extension"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.toStdString());
    // One workbook is saved four times; each file must be readable and hold C3.
    const std::string written = workbook->SaveAs(Scratch(c.given).toStdString());
    EXPECT_EQ(written, Scratch(c.written).toStdString());
    QString error;
    const QJsonObject readBack = test::ReadXls(Scratch(c.written), &error);
    ASSERT_FALSE(readBack.isEmpty()) << error.toStdString();
    EXPECT_EQ(test::SheetCells(readBack, 0).value("C3").toArray().at(1).toString(), "extension");
    // Where ".xls" was added, the bare name must not exist.
    if (c.given != c.written) {
      EXPECT_FALSE(QFileInfo::exists(Scratch(c.given)));
    }
  }
  workbook->Quit();
}

TEST_F(OfficeWorkbook, RefusedRequestsThrowAndLeaveTheWorkbookUsable) {
  QFile plainFile(Scratch("plain-file"));
  ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
  plainFile.close();
  auto workbook = OpenOfficeTemplate(templatePath);

  struct Refusal {
    const char* what;
    std::function<void()> request;
    const char* expected;
  };
  // NaN is refused as a cell value, with "is not a number".
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Refusal refusals[] = {
      {"sheet past the last", [&] { workbook->SelectSheet(3); }, "no sheet 3"},
      {"sheet 0", [&] { workbook->SelectSheet(0); }, "count from 1"},
      {"row 0", [&] { workbook->SetCell(0, 1, 1.0); }, "rows run 1-65536"},
      {"column 0", [&] { workbook->SetCell(1, 0, 1.0); }, "columns 1-256"},
      {"row past the format", [&] { workbook->SetCell(65537, 1, 1.0); }, "rows run"},
      {"column past the format", [&] { workbook->SetCell(1, 257, 1.0); }, "columns 1-256"},
      {"not a number", [&] { workbook->SetCell(1, 1, nan); }, "is not a number"},
      {"folder missing",
       [&] { workbook->SaveAs(Scratch("missing/report.xls").toStdString()); },
       "does not exist"},
      {"folder is a file",
       [&] { workbook->SaveAs(Scratch("plain-file/report.xls").toStdString()); },
       "does not exist"},
      {"folder not writable", [&] { workbook->SaveAs("/proc/tavro-report.xls"); },
       "/proc/tavro-report.xls"},
      {"no file name", [&] { workbook->SaveAs(Scratch("").toStdString() + "/"); },
       "names no file"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    try {
      // Each request must throw; the message need only contain the expected part.
      refusal.request();
      ADD_FAILURE() << "no WorkbookError";
    } catch (const WorkbookError& e) {
      EXPECT_NE(std::string(e.what()).find(refusal.expected), std::string::npos) << e.what();
    }
  }
  // A save into a missing folder must not create it.
  EXPECT_FALSE(QFileInfo::exists(Scratch("missing"))) << "the save made the folder";

  // After every refusal, the same workbook still takes a cell and saves.
  workbook->SelectSheet(2);
  workbook->SetCell(5, 5, std::string("after the refusals"));
  const std::string saved = workbook->SaveAs(Scratch("usable.xls").toStdString());
  workbook->Quit();
  // After Quit, every call throws.
  EXPECT_THROW(workbook->SetCell(1, 1, 1.0), WorkbookError);
  EXPECT_THROW(workbook->SaveAs(Scratch("after-quit.xls").toStdString()), WorkbookError);
  QString error;
  const QJsonObject readBack = test::ReadXls(QString::fromStdString(saved), &error);
  ASSERT_FALSE(readBack.isEmpty()) << error.toStdString();
  EXPECT_EQ(test::SheetCells(readBack, 1).value("E5").toArray().at(1).toString(),
            "after the refusals");
}

TEST_F(OfficeWorkbook, DestroyedWithoutQuitLeavesNoOfficeAndNoProfileBehind) {
  auto workbook = OpenOfficeTemplate(templatePath);
  workbook->SetCell(3, 3, std::string("unsaved"));
  const std::set<pid_t> offices = test::OfficesOfThisProcess();
  // Exactly one office descends from this test, so the profile read belongs to this workbook.
  ASSERT_EQ(offices.size(), 1u);
  const pid_t office = *offices.begin();
  const QString profile = test::OfficeProfileFolder(office);
  ASSERT_FALSE(profile.isEmpty());
  EXPECT_TRUE(QDir(profile).exists()) << profile.toStdString();

  // reset without Quit is expected to end the process and remove the profile before it returns.
  workbook.reset();
  EXPECT_FALSE(test::ProcessAlive(office));
  EXPECT_TRUE(test::OfficesOfThisProcess().empty());
  EXPECT_FALSE(QDir(profile).exists()) << profile.toStdString();
}

TEST_F(OfficeWorkbook, AProgramThatIsEndingEndsTheOfficeCleanly) {
  auto workbook = OpenOfficeTemplate(templatePath);
  const std::set<pid_t> offices = test::OfficesOfThisProcess();
  ASSERT_EQ(offices.size(), 1u);
  const QString profile = test::OfficeProfileFolder(*offices.begin());
  const QStringList pipes = test::SocketFilesOf(*offices.begin());
  EXPECT_FALSE(pipes.isEmpty());

  // After RequestShutdown the next call throws, and by then the office is expected to be gone,
  // profile and sockets included; the checks do not wait.
  RequestShutdown();
  try {
    workbook->SetCell(3, 3, std::string("too late"));
    ADD_FAILURE() << "no WorkbookError";
  } catch (const WorkbookError& e) {
    EXPECT_NE(std::string(e.what()).find("the program is ending"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(test::ProcessAlive(*offices.begin()));
  EXPECT_FALSE(QDir(profile).exists()) << profile.toStdString();
  for (const QString& pipe : pipes) EXPECT_FALSE(QFileInfo::exists(pipe)) << pipe.toStdString();
  EXPECT_THROW(workbook->SetCell(3, 3, std::string("closed")), WorkbookError);
}

// The tool killed outright: its bridge dies with it, the office with the
// bridge (PR_SET_PDEATHSIG on both).
TEST_F(OfficeWorkbook, NothingOutlivesAToolKilledWithAWorkbookOpen) {
  QProcess tool;
  // What a killed tool cannot remove lands in the test's scratch folder.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The helper's temporary folder, which holds the office profile, lands in scratch, where it is
  // counted below.
  environment.insert("TMPDIR", scratch.path());
  tool.setProcessEnvironment(environment);
  // The helper prints "open" once its workbook is open; only then are the bridge and office looked
  // up.
  tool.start(exe_dir() + "reports_open_and_wait", {QString::fromStdString(templatePath)});
  ASSERT_TRUE(tool.waitForStarted(10000));
  ASSERT_TRUE(tool.waitForReadyRead(60000));
  ASSERT_EQ(tool.readLine().trimmed(), "open");
  std::set<pid_t> left = test::DescendantsNamed("python3");
  ASSERT_EQ(left.size(), 1u) << "the bridge";
  const std::set<pid_t> offices = test::OfficesOfThisProcess();
  ASSERT_EQ(offices.size(), 1u);
  left.insert(*offices.begin());
  const QStringList pipes = test::SocketFilesOf(*offices.begin());
  EXPECT_FALSE(pipes.isEmpty());

  // SIGKILL cannot be handled, so the bridge and office end only through the parent-death signal;
  // the loop polls for up to 10 s.
  kill(static_cast<pid_t>(tool.processId()), SIGKILL);
  ASSERT_TRUE(tool.waitForFinished(10000));
  const auto killed = SteadyClock::now();
  auto anyAlive = [&] {
    for (pid_t pid : left) {
      if (test::ProcessAlive(pid)) return true;
    }
    return false;
  };
  while (anyAlive() && MsSince(killed) < 10000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(anyAlive());

  // A killed office leaves its pipes in /tmp and the killed tool its
  // scratch folder (the office's profile and all): the next open removes
  // them.
  const QStringList folders = QDir(scratch.path()).entryList({"tavro-office-*"}, QDir::Dirs);
  // Exactly one folder is left by the killed tool.
  EXPECT_EQ(folders.size(), 1);
  {
    // The next open under the same TMPDIR is expected to remove the left pipes and folder.
    test::ScopedEnv temp("TMPDIR", scratch.path().toStdString());
    auto next = OpenOfficeTemplate(templatePath);
    for (const QString& pipe : pipes) EXPECT_FALSE(QFileInfo::exists(pipe)) << pipe.toStdString();
    for (const QString& folder : folders) EXPECT_FALSE(QDir(scratch.filePath(folder)).exists()) << folder.toStdString();
    next->Quit();
  }
  // The pipes are removed in any case, so that failed expectations leave nothing in /tmp.
  for (const QString& pipe : pipes) QFile::remove(pipe);
}

// Ending the office takes a while (the document closed, the office gone):
// the window is served all along.
TEST_F(OfficeWorkbook, EndingTheOfficeKeepsTheWindowAlive) {
  for (const bool quit : {true, false}) {
    SCOPED_TRACE(quit ? "Quit" : "destroyed without Quit");
    auto workbook = OpenOfficeTemplate(templatePath);
    std::vector<double> gaps;
    auto last = SteadyClock::now();
    // Each pump call records the gap since the previous call, in ms.
    SetEventPump([&] {
      gaps.push_back(MsSince(last));
      last = SteadyClock::now();
    });
    const auto start = SteadyClock::now();
    if (quit) {
      workbook->Quit();
    } else {
      workbook.reset();
    }
    const double endedMs = MsSince(start);
    SetEventPump(nullptr);
    // The last gap runs from the final pump to the end of the wait.
    gaps.push_back(MsSince(last));
    EXPECT_TRUE(test::OfficesOfThisProcess().empty());
    // Pumped about every 10 ms; a stall of the machine may stretch a gap.
    ASSERT_GE(gaps.size(), static_cast<size_t>(endedMs / 50)) << "ended in " << endedMs << " ms";
    EXPECT_LE(test::MedianMs(gaps), 30.0);
    EXPECT_LE(*std::max_element(gaps.begin(), gaps.end()), 1000.0);
  }
}

// Tables ruled and the printed area set, as the report grows beyond its
// template's rows; the saved file keeps both.
TEST_F(OfficeWorkbook, RuledRowsAndThePrintAreaAreSaved) {
  auto workbook = OpenOfficeTemplate(templatePath);
  // Rectangles run {first row, first column, last row, last column}: {27, 2, 33, 3} is B27:C33,
  // and {1, 1, 33, 9} is A1:I33.
  workbook->RuleCells({27, 2, 33, 3});
  workbook->SetPrintArea({1, 1, 33, 9});
  workbook->SetCell(33, 2, 5000.0);
  // A last row above the first row is refused.
  EXPECT_THROW(workbook->RuleCells({5, 2, 4, 3}), WorkbookError);
  const std::string saved = workbook->SaveAs(Scratch("ruled.xls").toStdString());
  workbook->Quit();
  QString error;
  const QJsonObject readBack = test::ReadXls(QString::fromStdString(saved), &error);
  ASSERT_FALSE(readBack.isEmpty()) << error.toStdString();
  const QJsonObject sheet = readBack.value("sheets").toArray()[0].toObject();
  EXPECT_EQ(sheet.value("print_area").toString(), "A1:I33");
  QStringList ruled;
  for (const QJsonValue name : sheet.value("ruled").toArray()) ruled << name.toString();
  for (const char* cell : {"B27", "C27", "B30", "C33"}) EXPECT_TRUE(ruled.contains(cell)) << cell;
  // B34 lies just below the ruled range, so ruling must stop at row 33.
  EXPECT_FALSE(ruled.contains("B34"));
}

TEST_F(OfficeWorkbook, OpenFailsWithAClearText) {
  QFile notAWorkbook(Scratch("not-a-workbook.xls"));
  ASSERT_TRUE(notAWorkbook.open(QIODevice::WriteOnly));
  notAWorkbook.write("Product;Customer\nTDR;Kestrom\n");
  notAWorkbook.close();
  // The system interpreter with its site packages, where uno lives, left out.
  const QString withoutUno = Scratch("python-without-uno");
  QFile wrapper(withoutUno);
  ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
  // -S skips site packages, so importing uno fails while Python itself still runs.
  wrapper.write("#!/bin/sh\nexec /usr/bin/python3 -S \"$@\"\n");
  wrapper.close();
  wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  struct Failure {
    const char* what;
    std::string templatePath;
    const char* variable;
    std::string value;
    const char* expected;
    bool startsOffice;
  };
  const Failure failures[] = {
      {"template missing", Scratch("absent.xls").toStdString(), nullptr, "", "does not exist", false},
      {"interpreter missing", templatePath, "TAVRO_PYTHON", "/nonexistent/python3",
       "cannot run Python \"/nonexistent/python3\"", false},
      {"interpreter without uno", templatePath, "TAVRO_PYTHON", withoutUno.toStdString(),
       "uno is missing", false},
      {"office missing", templatePath, "TAVRO_SOFFICE", "/nonexistent/soffice.bin",
       "LibreOffice not found at /nonexistent/soffice.bin", false},
      {"template not a workbook", Scratch("not-a-workbook.xls").toStdString(), nullptr, "",
       "is not a workbook", true},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.what);
    std::optional<test::ScopedEnv> env;
    // Only cases that set a variable get a ScopedEnv; the optional restores the variable as each
    // iteration ends.
    if (failure.variable != nullptr) env.emplace(failure.variable, failure.value);
    const auto start = SteadyClock::now();
    try {
      OpenOfficeTemplate(failure.templatePath);
      ADD_FAILURE() << "no WorkbookError";
    } catch (const WorkbookError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(failure.expected), std::string::npos) << text;
      // Every failure text must name the template path.
      EXPECT_NE(text.find(failure.templatePath), std::string::npos) << text;
    }
    // Nothing here waits for an office: only a gross fault takes seconds.
    if (!failure.startsOffice) {
      EXPECT_LT(MsSince(start), 5000);
    }
    // No failure may leave an office running.
    EXPECT_TRUE(test::OfficesOfThisProcess().empty());
  }
}

TEST_F(OfficeWorkbook, OpenGivesUpAtItsDeadlineAndEndsTheBridge) {
  test::ScopedEnv python("TAVRO_PYTHON", SilentInterpreter().toStdString());
  OfficeDeadlines deadlines;
  // A 400 ms open deadline; the message gives it as 0.4 s.
  deadlines.open = std::chrono::milliseconds(400);
  const auto start = SteadyClock::now();
  try {
    OpenOfficeTemplate(templatePath, deadlines);
    ADD_FAILURE() << "no WorkbookError";
  } catch (const WorkbookError& e) {
    EXPECT_NE(std::string(e.what()).find("did not answer within 0.4 s"), std::string::npos)
        << e.what();
  }
  const double elapsed = MsSince(start);
  // The open must wait at least its deadline before giving up.
  EXPECT_GE(elapsed, 400.0);
  EXPECT_LT(elapsed, 5000.0);  // gross faults only
  const pid_t silent = SilentInterpreterPid();
  ASSERT_NE(silent, 0);
  // On giving up, the open is expected to have killed the silent bridge.
  EXPECT_FALSE(test::ProcessAlive(silent));
}

TEST_F(OfficeWorkbook, WaitingPumpsEventsAndGivesUpWhenTheProgramEnds) {
  test::ScopedEnv python("TAVRO_PYTHON", SilentInterpreter().toStdString());
  constexpr int kPumpsBeforeEnd = 20;
  int pumps = 0;
  double lastPumpMs = 0;
  const auto start = SteadyClock::now();
  SetEventPump([&] {
    // Shutdown is requested from inside the wait, at the 20th pump.
    if (++pumps == kPumpsBeforeEnd) {
      lastPumpMs = MsSince(start);
      RequestShutdown();
    }
  });
  try {
    OpenOfficeTemplate(templatePath);
    ADD_FAILURE() << "no WorkbookError";
  } catch (const WorkbookError& e) {
    EXPECT_NE(std::string(e.what()).find("the program is ending"), std::string::npos) << e.what();
  }
  // Once shutdown is seen, the wait must stop pumping.
  EXPECT_EQ(pumps, kPumpsBeforeEnd);
  // At least 10 ms between pumps: the wait is no busy loop.
  EXPECT_GE(lastPumpMs, (kPumpsBeforeEnd - 1) * 10.0);
  // The silent bridge ignores its closed input: 2 s of grace, then killed.
  EXPECT_LT(MsSince(start), 5000.0);  // gross faults only
  const pid_t silent = SilentInterpreterPid();
  ASSERT_NE(silent, 0);
  EXPECT_FALSE(test::ProcessAlive(silent));
}

}  // namespace
}  // namespace tavro
