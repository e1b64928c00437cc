#pragma once
// The curves of a calibration, one per table position, as one picture:
// position down (nearest at the top), sample index across, amplitude above
// each curve's baseline as colour. The target's echo moves with the table
// and draws a slanted line; anything that stays put (a connector, a probe
// fault, a reflection off the bench) draws a vertical one and stands out.
#include <QImage>
#include <vector>

#include "analysis/model/golden_curve.h"

namespace tavro {

struct PositionCurve {
  double positionMm = 0;
  EchoCurve curve;
};

// `width` pixel columns over the curves' common span of sample indexes,
// each column showing its highest sample (a one-sample echo is never
// lost), `rowHeight` pixel rows per position; null for no curves.
QImage DrawPositionMap(std::vector<PositionCurve> curves, int width, int rowHeight);

// The colour of an amplitude from 0 (the baseline) to 1 (the highest of
// the map): dark blue through green to yellow.
QRgb PositionMapColour(double level);

// The map in a window of its own beside the main window ("Position map"),
// replacing the last one.
void ShowPositionMap(const QImage& map);

}  // namespace tavro
