#pragma once
// Drawing the curves after an acquisition.
namespace tavro {

// Shows curve `curve`'s window [firstIndex, firstIndex + count) on its
// series; while accumulateCurve0 is set, curve 0 gathers the window as a
// plot of its own beside the earlier ones (echo/gathered_plots.h), else
// its gathered plots go. For curve 0 the markers' rectangles follow.
void PlotEchoCurve(int curve, int firstIndex, int count);

// The rectangles around the first, second and end echo on curve 0, in the
// window that "(1)Start Addr" and its "Data Length" give (none while either
// is empty).
void DrawEchoMarkers();

// The window the fields of a curve name: both fields filled, else 0 and 0.
// Text that does not convert raises the conversion error.
struct FieldWindow {
  int firstIndex = 0;
  int count = 0;
};
FieldWindow EchoFieldWindow(int curve);

}  // namespace tavro
