/*
 * Simulates a SCPI bench multimeter on its own serial line. MultimeterLine::Scan cuts
 * newline-terminated commands from the byte stream, and Handle passes each command without its
 * newline to Multimeter::Command. Command normalises the text, logs the raw form and answers the
 * identity query and current readings; a reading comes from the loopCurrentMa callback plus
 * Gaussian noise and is written in amperes. The current-mode flag and the command log are shared
 * with the status getters under mutex_. The over-range fault swaps any signed reading for +9.9E+37
 * before CR LF is appended.
 */
#include "sim/multimeter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

namespace tavro::sim {
namespace {

constexpr size_t kCommandLogLimit = 1000;
constexpr size_t kLongestCommand = 128;
constexpr uint32_t kMeterBaud = 9600;
// Standard deviation in mA, so 0.00003 mA is 30 nA of reading noise.
constexpr double kMeterNoiseMa = 0.00003;

// Lower case, spaces squeezed, leading colon dropped: SCPI is forgiving.
std::string Normalise(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(lower);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (!out.empty() && out.front() == ':') out.erase(out.begin());
  return out;
}

}  // namespace

Multimeter::Multimeter(std::function<std::optional<double>()> loopCurrentMa, uint32_t seed)
    : loopCurrentMa_(std::move(loopCurrentMa)), rng_(seed) {}

std::string Multimeter::FormatAmperes(double milliamperes) {
  char text[32];
  // Converts mA to A; 12.0 mA gives "+1.20000000E-02", and the explicit sign is what Handle checks
  // for the over-range fault.
  std::snprintf(text, sizeof text, "%+.8E", milliamperes / 1000.0);
  return text;
}

std::optional<std::string> Multimeter::Command(std::string_view text) {
  const std::string command = Normalise(text);
  std::lock_guard lock(mutex_);
  // The raw text is logged, not the normalised one, so the log shows exactly what the tool sent.
  commands_.emplace_back(text);
  // Only the newest 1000 commands are kept; the oldest is dropped from the front.
  if (commands_.size() > kCommandLogLimit) commands_.erase(commands_.begin());
  if (command == "*idn?") return "TAVRO,SIM-DMM,0,1.0";
  if (command == "*rst") {
    current_ = false;
    return std::nullopt;
  }
  // rfind at position 0 is a prefix test; both long and short SCPI spellings are accepted.
  if (command.rfind("sense:func ", 0) == 0 || command.rfind("sens:func ", 0) == 0) {
    const std::string function = command.substr(command.find(' ') + 1);
    // Any other function, for example "volt:dc", leaves current mode off, so a later "read?" reads
    // zero.
    current_ = function == "\"current:dc\"" || function == "\"curr:dc\"" ||
               function == "\"curr\"" || function == "\"current\"";
    return std::nullopt;
  }
  if (command == "read?" || command == "meas:curr:dc?" || command == "measure:current:dc?") {
    // The measure forms switch to current themselves, while "read?" only measures current if a
    // function command already chose it.
    if (command != "read?") current_ = true;
    const std::optional<double> loop = current_ ? loopCurrentMa_() : std::nullopt;
    // An empty callback result and a meter not in current mode both read exactly zero, without
    // noise.
    if (!loop) return FormatAmperes(0.0);
    return FormatAmperes(*loop + std::normal_distribution<double>(0.0, kMeterNoiseMa)(rng_));
  }
  // Setting commands and unknown commands are silent.
  return std::nullopt;
}

bool Multimeter::MeasuringCurrent() const {
  std::lock_guard lock(mutex_);
  return current_;
}

std::vector<std::string> Multimeter::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

void Multimeter::ClearCommands() {
  std::lock_guard lock(mutex_);
  commands_.clear();
}

void Multimeter::PowerCycle() {
  std::lock_guard lock(mutex_);
  current_ = false;
}

FrameScan MultimeterLine::Scan(std::span<const uint8_t> pending, const LineState& line) {
  // A port opened at the wrong baud rate or with odd parity is not understood: everything pending
  // is thrown away.
  if (line.baud != kMeterBaud || line.oddParity) return FrameScan::Skip(pending.size());
  const auto lf = std::find(pending.begin(), pending.end(), uint8_t{'\n'});
  if (lf == pending.end()) {
    // More than 128 bytes without a newline is treated as noise and discarded; shorter input waits
    // for more.
    return pending.size() > kLongestCommand ? FrameScan::Skip(pending.size()) : FrameScan::NeedMore();
  }
  // The frame length includes the newline.
  return FrameScan::Frame(static_cast<size_t>(lf - pending.begin()) + 1);
}

std::optional<Reply> MultimeterLine::Handle(std::span<const uint8_t> frame, const LineState&,
                                            const Faults& faults) {
  // Drops the final '\n'; a '\r' before it is removed by Normalise.
  const std::string text(frame.begin(), frame.end() - 1);
  std::optional<std::string> answer = meter_.Command(text);
  if (!answer) return std::nullopt;
  // Only replies that start with a sign, which are the readings, are replaced, so "*idn?" still
  // answers normally under the fault.
  if (faults.overRange && !answer->empty() && (answer->front() == '+' || answer->front() == '-')) {
    *answer = "+9.90000000E+37";
  }
  Reply reply;
  reply.bytes.assign(answer->begin(), answer->end());
  reply.bytes.push_back('\r');
  reply.bytes.push_back('\n');
  reply.latency = Multimeter::kReadLatency;
  // Index 3 of "+1.20000000E-02" is '2', the first digit after the decimal point.
  reply.checksumIndex = 3;  // a mantissa digit
  return reply;
}

}  // namespace tavro::sim
