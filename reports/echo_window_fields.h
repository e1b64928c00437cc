#pragma once
// The echo windows the workbooks take: curve c's "(c+1)Start Addr" (field
// 76 + c) and "Data Length" (field 79 + c), empty meaning 0, clipped to
// the samples a curve holds.
namespace tavro {

struct SampleWindow {
  int first = 0;
  int count = 0;
};

// Reads the two fields of `curve` (raises the conversion error for text
// that is not a number).
SampleWindow EchoWindowFields(int curve);

// The part of [first, first + count) inside a curve of `length` samples.
SampleWindow ClipToCurve(SampleWindow window, int length);

}  // namespace tavro
