// The committed report template, read by xlrd: the sheets, the captions
// beside the cells the QC report writes, those cells empty and ruled, and a
// page set-up that prints each sheet on A4, one page wide.
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

#include "tests/reports/office_test_support.h"

namespace tavro {
namespace {

// One sheet's expectations: its name, caption text keyed by cell name, the cells the QC report
// writes (each must be empty, ruled and inside the print area in the template), the print area as
// the reader reports it, and whether the page is landscape.
struct SheetLayout {
  const char* name;
  std::map<QString, QString> captions;
  QStringList written;
  const char* printArea;
  bool landscape;
};

// Cell('B', 21) gives "B21". It takes one letter only, which covers every column these sheets use
// (up to N).
QString Cell(char column, int row) { return QString(QChar(column)) + QString::number(row); }

// Eight heading cells on the report sheet, plus the five template point rows 21 to 25 in columns B
// and C, below the captions on row 20.
SheetLayout ReportSheet() {
  SheetLayout sheet{"出貨檢驗報告",
                    {{"B3", "產品名稱"},
                     {"B4", "客戶名稱"},
                     {"B5", "產品型號"},
                     {"E3", "檢驗數量"},
                     {"G3", "檢驗日期"},
                     {"E4", "工單號碼"},
                     {"C12", "Probe Length (mm)"},
                     {"B26", "誤差範圍 Tolerance (mm)"},
                     {"B20", "目標距離 Target (mm)"},
                     {"C20", "量測電流 Current (mA)"}},
                    {"C3", "C4", "C5", "F3", "H3", "F4", "D12", "C26"},
                    "A1:I30",
                    false};
  for (int row = 21; row <= 25; ++row) sheet.written << Cell('B', row) << Cell('C', row);
  return sheet;
}

// Firmware goes in E5. The 17 parameters follow in E6 to E22, captioned in column D. The 18 DAC
// and choice values go in K5 to K22, captioned in column J. Last comes the 20-entry calibration
// table.
SheetLayout ParameterSheet() {
  SheetLayout sheet{"參數表", {{"D5", "Firmware Version"}}, {"E5"}, "A1:N30", true};
  const char* parameters[] = {"Modbus ID", "Max Level", "Min Level", "Probe Length",
                              "trigger level", "Dielectric Constant", "Low Count",
                              "Low Position", "Span Value", "Probe End Count",
                              "Probe End Value", "Dynamic Filter value", "Blind Distance",
                              "Distance offset 1", "Distance offset 2", "Window Range",
                              "Window Lock Time"};
  for (int i = 0; i < 17; ++i) {
    sheet.captions[Cell('D', 6 + i)] = parameters[i];
    sheet.written << Cell('E', 6 + i);
  }
  const char* dacAndChoices[] = {"DAC Out1 4mA", "DAC Out1 20mA", "DAC Out2 4mA",
                                 "DAC Out2 20mA", "Modbus Baudrate", "Display Context 1",
                                 "Display Context 2", "Output Current mode 1",
                                 "Output Current mode 2", "Probe Type", "Unit", "Language",
                                 "Filter Level", "Material", "Application", "Dielectric Const.",
                                 "HART Communcation", "Background AutoSave"};
  for (int i = 0; i < 18; ++i) {
    sheet.captions[Cell('J', 5 + i)] = dacAndChoices[i];
    sheet.written << Cell('K', 5 + i);
  }
  sheet.captions["B25"] = "校正表 Calibration table (raw count,distance mm)";
  // Six entries per row from row 26. Each value sits in C, E, G, I, K or M, with its "#n" caption
  // one column to the left. For example, i = 7 gives row 26 + 1 = 27 and column 'C' + 2 = 'E',
  // captioned "#8" in D27. The last entry, i = 19, lands in E29.
  for (int i = 0; i < 20; ++i) {
    const int row = 26 + i / 6;
    const char column = static_cast<char>('C' + 2 * (i % 6));
    sheet.captions[Cell(column - 1, row)] = QStringLiteral("#%1").arg(i + 1);
    sheet.written << Cell(column, row);
  }
  return sheet;
}

// "B21" inside "A1:I30".
bool Inside(const QString& cell, const QString& area) {
  // One letter is read as a zero-based column and the rest as the row, so "I30" becomes (8, 30).
  // Like Cell, it handles only one-letter columns.
  auto split = [](const QString& name) {
    return std::pair<int, int>(name.at(0).unicode() - 'A', name.mid(1).toInt());
  };
  const QStringList corners = area.split(':');
  const auto [column, row] = split(cell);
  // For "A1:I30" the corners are (0, 1) and (8, 30). Both ends are inclusive, so a cell on the
  // edge counts as printed.
  const auto [left, top] = split(corners.value(0));
  const auto [right, bottom] = split(corners.value(1));
  return column >= left && column <= right && row >= top && row <= bottom;
}

TEST(ReportTemplate, CaptionsBesideEmptyRuledCellsOnTwoSheetsPrintedOnA4OnePageWide) {
  QString error;
  // The reader returns the workbook as JSON. Each cell is an array whose element 1 is its text,
  // which is what the caption and title checks compare.
  const QJsonObject workbook =
      test::ReadXls(QString::fromStdString(test::ReportTemplatePath()), &error);
  ASSERT_FALSE(workbook.isEmpty()) << error.toStdString();
  const QJsonArray sheets = workbook.value("sheets").toArray();
  ASSERT_EQ(sheets.size(), 2);
  // The order must match the sheet order in the file: the report sheet is index 0 and the
  // parameter sheet is index 1.
  const SheetLayout layouts[] = {ReportSheet(), ParameterSheet()};
  for (int index = 0; index < 2; ++index) {
    const SheetLayout& layout = layouts[index];
    SCOPED_TRACE(layout.name);
    const QJsonObject sheet = sheets[index].toObject();
    EXPECT_EQ(sheet.value("name").toString(), QString::fromUtf8(layout.name));
    const QJsonObject cells = sheet.value("cells").toObject();
    for (const auto& [cell, caption] : layout.captions) {
      EXPECT_EQ(cells.value(cell).toArray().at(1).toString(), caption) << cell.toStdString();
    }
    QStringList ruled;
    for (const QJsonValue name : sheet.value("ruled").toArray()) ruled << name.toString();
    const QString printArea = sheet.value("print_area").toString();
    EXPECT_EQ(printArea, QString::fromLatin1(layout.printArea));
    for (const QString& cell : layout.written) {
      // A written cell must be absent from "cells". If the template held text there, the report
      // would keep stale text wherever the QC test leaves a field blank.
      EXPECT_FALSE(cells.contains(cell)) << cell.toStdString() << " is not empty";
      EXPECT_TRUE(ruled.contains(cell)) << cell.toStdString() << " is not ruled";
      // Checked against the print area the file actually has. That area was already compared with
      // the expected one, so a wrong area also shows up as unprinted cells.
      EXPECT_TRUE(Inside(cell, printArea)) << cell.toStdString() << " is not printed";
    }
    EXPECT_EQ(sheet.value("paper").toInt(), 9) << "not A4";
    EXPECT_EQ(sheet.value("fit_width").toInt(), 1);
    EXPECT_EQ(sheet.value("fit_height").toInt(), 0) << "as many pages tall as needed";
    EXPECT_TRUE(sheet.value("fit_to_page").toBool());
    EXPECT_EQ(sheet.value("landscape").toBool(), layout.landscape);
  }
  // A title on the first row of the report.
  EXPECT_FALSE(test::SheetCells(workbook, 0).value("B1").toArray().at(1).toString().isEmpty());
}

}  // namespace
}  // namespace tavro
