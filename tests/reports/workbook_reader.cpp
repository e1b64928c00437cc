/*
 * Runs an external Python script, whose path is the compile-time TAVRO_DUMP_CELLS, on a saved
 * workbook and turns its output into a map from (sheet, row, column) to a string or a double.
 * CellDifferences compares two such maps with a relative tolerance on doubles and reports at most
 * eight differing cells. SheetCells slices one sheet out of a map. ReadWorkbook reports failure
 * through gtest's ADD_FAILURE, so it belongs inside a running test.
 */
#include "tests/reports/workbook_reader.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>
#include <cmath>

namespace tavro::test {

WorkbookCells ReadWorkbook(const QString& path) {
  QProcess reader;
  reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TAVRO_DUMP_CELLS), path});
  // A time-out after 60 s or a non-zero exit counts as failure; the empty map returned then makes
  // CellDifferences report every expected cell as missing.
  if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
    ADD_FAILURE() << "cannot read " << path.toStdString() << ": " << reader.readAllStandardError().toStdString();
    return {};
  }
  WorkbookCells cells;
  for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
    if (line.isEmpty()) continue;
    const QJsonArray cell = QJsonDocument::fromJson(line).array();
    const QJsonValue value = cell.at(3);
    cells[{cell.at(0).toInt(), cell.at(1).toInt(), cell.at(2).toInt()}] =
        value.isString() ? QVariant(value.toString()) : QVariant(value.toDouble());
  }
  return cells;
}

namespace {

// Writers store numbers with 16 significant digits: equal to that.
bool SameValue(const QVariant& a, const QVariant& b) {
  if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
    const double x = a.toDouble(), y = b.toDouble();
    // Relative tolerance: 1000 and 1000.000000000005 differ by 5e-12, under 1e-14 × 1000 = 1e-11,
    // so they match; two zeros match exactly. A string against a double falls through to QVariant
    // equality.
    return std::fabs(x - y) <= 1e-14 * std::max(std::fabs(x), std::fabs(y));
  }
  return a == b;
}

}  // namespace

std::string CellDifferences(const WorkbookCells& actual, const WorkbookCells& expected) {
  std::string out;
  int shown = 0;
  auto show = [&](const CellKey& key, const QVariant* a, const QVariant* e) {
    // Every difference increments the counter, but only the first eight add text; in key order,
    // changed or extra cells come first, then missing ones.
    if (++shown > 8) return;
    out += "(" + std::to_string(std::get<0>(key)) + ", " + std::to_string(std::get<1>(key)) + ", " +
           std::to_string(std::get<2>(key)) + "): read " + (a ? a->toString().toStdString() : "nothing") +
           ", expected " + (e ? e->toString().toStdString() : "nothing") + "\n";
  };
  for (const auto& [key, value] : actual) {
    const auto it = expected.find(key);
    if (it == expected.end()) show(key, &value, nullptr);
    else if (!SameValue(it->second, value)) show(key, &value, &it->second);
  }
  // Only cells absent from actual are added here; cells present in both were already compared
  // above.
  for (const auto& [key, value] : expected) {
    if (!actual.count(key)) show(key, nullptr, &value);
  }
  return out;
}

std::map<std::pair<int, int>, QVariant> SheetCells(const WorkbookCells& cells, int sheet) {
  std::map<std::pair<int, int>, QVariant> out;
  for (const auto& [key, value] : cells) {
    // An unknown sheet number gives an empty map.
    if (std::get<0>(key) == sheet) out[{std::get<1>(key), std::get<2>(key)}] = value;
  }
  return out;
}

}  // namespace tavro::test
