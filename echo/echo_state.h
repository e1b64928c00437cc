#pragma once
// The echo curve's program-wide state: the three curves as last fetched,
// the transmitter's shift references and markers, which curve the pending
// one-shot acquisition fills, the view of each curve and the echo line.
// Zero, empty and closed at start; tests call Reset() to start again.
#include <array>
#include <cstdint>

#include "echo/echo_window.h"
#include "link/serial_port.h"

namespace tavro {

inline constexpr int kEchoCurveCount = 3;

enum EchoViewMode { kViewOriginal = 0, kViewShiftPeak = 1, kViewClear = 2 };

struct EchoState {
  std::array<std::array<int16_t, kEchoCurveLength>, kEchoCurveCount> EchoSamples{};
  // The shift reference of each curve's last good chunk.
  std::array<int16_t, kEchoCurveCount> EchoShift{};
  // max, first, second, end, from the last good chunk of any curve.
  std::array<int16_t, 4> EchoMarkers{};
  int echoCurveIndex = 0;
  // Set by the monitor logging: curve 0's series gathers the plots instead
  // of showing only the latest.
  bool accumulateCurve0 = false;
  std::array<int, kEchoCurveCount> echoViewMode{};
  // The sample index of x = 0 in each curve's series (a point's label is x
  // plus this).
  std::array<int64_t, kEchoCurveCount> labelOffset{};
  // The transmitter's line while echo data is read; the Modbus link is
  // closed first, as both sit on the same port.
  SerialPort EchoPort;

  void Reset();
};

EchoState& echoState();

}  // namespace tavro
