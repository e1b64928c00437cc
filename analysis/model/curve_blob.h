#pragma once
// A curve as kept with a unit's record: its window, the transmitter's
// markers and its samples, compressed (zlib through qCompress). A 30000-
// sample curve of mostly baseline shrinks to a fraction of its 60 KB.
//   "TVEC", version (u16), first index (i32), the four markers (i32),
//   sample count (u32), samples (i16), all little-endian, then compressed.
#include <QByteArray>
#include <QString>
#include <optional>

#include "analysis/model/golden_curve.h"

namespace tavro {

inline constexpr char kCurveBlobType[] = "application/x-tavro-echo-curve";
// The curve fetched at the end of a unit's production run, kept with it.
inline constexpr char kReferenceCurveName[] = "echo reference";

QByteArray CurveToBlob(const EchoCurve& curve);

struct CurveFromBlobResult {
  std::optional<EchoCurve> curve;
  QString error;
};
// Refused when it does not uncompress, is of another format or version, or
// its window leaves the transmitter's curve.
CurveFromBlobResult CurveFromBlob(const QByteArray& blob);

// A unit's own reference curve as the centre of a band `margin` counts
// either way, with `limits`: the same check a golden curve makes, against
// the unit as it left the line.
inline constexpr double kReferenceMarginCounts = 30;
GoldenCurve ReferenceBand(const EchoCurve& reference, double margin, const EchoCheckLimits& limits = {});

}  // namespace tavro
