#pragma once
// Where the workbooks are saved and what their files are called: the time
// stamp "YYYYMMDD hh_mm_ss", the inspection report's path from the work
// order, and the export and monitor-log bases (the .xlsx extension is added
// by the save).
#include <QDateTime>
#include <QString>

namespace tavro {

inline const QString kReportFolder = QStringLiteral("VERIFY_EXCEL");
inline const QString kExportFolder = QStringLiteral("TDR_AdcData");
inline const QString kReportTemplate = QStringLiteral("style/KestromTDR出貨檢驗報告空白表單.xls");

// 2019-06-11 18:00:00 gives "20190611 18_00_00".
QString TimeStamp(const QDateTime& when);

// The day of the month without a leading zero, as the monitor log compares
// days.
QString DayText(const QDateTime& when);

// The work order as part of a file name: what a file name cannot hold (a
// path separator, a control character, characters other systems refuse)
// becomes "_", a leading dot too (no hidden files, no ".."), and the text is
// cut to a length every file system takes. Empty stays empty.
QString SafeFileNamePart(const QString& text);

// folder + "VERIFY_EXCEL/" + work order + "-" + stamp + ".xls".
QString ReportPath(const QString& folder, const QString& workOrder, const QDateTime& when);

// folder + "TDR_AdcData/" + prefix + stamp, without extension.
QString ExportBase(const QString& folder, const QString& prefix, const QDateTime& when);

}  // namespace tavro
