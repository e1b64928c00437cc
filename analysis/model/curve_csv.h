#pragma once
// A curve as a CSV file, for spreadsheets and scripts: one row per sample,
// the transmitter's four markers on the first row.
//   sample,value,max,first,second,end
//   1000,2048,1200,2100,3001,5200
//   1001,2051,,,,
// Read back strictly: the header as written, consecutive sample indexes
// inside the transmitter's curve, whole values; the first bad line named.
#include <QByteArray>
#include <QString>
#include <optional>

#include "analysis/model/golden_curve.h"

namespace tavro {

QByteArray CurveToCsv(const EchoCurve& curve);

struct CurveCsvRead {
  std::optional<EchoCurve> curve;
  QString error;
};
CurveCsvRead CurveFromCsv(const QByteArray& text);
CurveCsvRead LoadCurveCsv(const QString& path);
// Written whole or not at all; the reason when it could not be written.
std::optional<QString> SaveCurveCsv(const QString& path, const EchoCurve& curve);

}  // namespace tavro
