/*
 * Holds the tavro-sim usage text and parses the command line into a SimCommandLine.
 * ParseSimCommandLine walks argv once from left to right. Flags set fields directly; an option
 * that takes a value consumes the next argument through the value lambda, which advances the loop
 * index. The first missing, bad or unknown argument stops parsing, leaves a message of the form
 * "option: reason" in error, and returns false. `out` is never reset, so any field no option names
 * keeps what the caller put there. A repeated scalar option overwrites the earlier value, while
 * every --silent or --delay appends its own entry to out.faults.
 */
#include "sim/sim_command_line.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace tavro::sim {

const char* const kSimUsage =
    "usage: tavro-sim [options]\n"
    "Simulated bench: transmitter, motion stage and multimeter on pseudo-terminals.\n"
    "Prints one line NAME=/dev/pts/N per device, then runs until interrupted.\n"
    "SIGUSR1 power-cycles the stage controller.\n"
    "  --stage 6m|4m|2m           motion stage kind (6m)\n"
    "  --offset MM                stage zero to the transmitter's reference point (225)\n"
    "  --speed MM_PER_S           every stage move at this speed (default: the drive's speed\n"
    "                             register x 4 mm/s; homing and the 2 m table 500)\n"
    "  --wired-output 0|1|2       current output wired to the multimeter (1)\n"
    "  --reversed-leads           the multimeter's leads are swapped (negative readings)\n"
    "  --transmitter-port NAME    port name of the transmitter (COM1)\n"
    "  --stage-port NAME          port name of the stage (COM2)\n"
    "  --meter-port NAME          port name of the multimeter (COM3)\n"
    "  --link-dir DIR             also make symlinks DIR/NAME to the ptys\n"
    "  --fresh-drive              the servo drive still needs its first set-up\n"
    "  --pace                     send replies at the line's character rate\n"
    "  --silent DEVICE            the device ignores everything (transmitter|stage|meter)\n"
    "  --delay DEVICE:MS          the device answers MS milliseconds late\n"
    "  --no-status                no live status line\n"
    "  --help                     this text\n";

namespace {

template <typename T>
std::optional<T> Number(std::string_view text) {
  // The whole text must be consumed: "12.5mm", "" and " 5" are refused, and so is "+5", because
  // std::from_chars accepts no leading plus sign.
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// std::optional::and_then of C++23.
template <typename F>
auto Then(std::optional<std::string_view> text, F f) -> decltype(f(std::string_view{})) {
  // A missing value and a malformed one come back the same way, so both produce the option's
  // single "expects ..." message.
  if (!text) return std::nullopt;
  return f(*text);
}

std::optional<Device> DeviceNamed(std::string_view name) {
  if (name == "transmitter") return Device::kTransmitter;
  if (name == "stage") return Device::kStage;
  if (name == "meter") return Device::kMeter;
  return std::nullopt;
}

}  // namespace

bool ParseSimCommandLine(int argc, const char* const* argv, SimCommandLine& out,
                         std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Takes the next argument even if it looks like an option: "--offset --pace" reports
    // "--offset: expects a number" and consumes --pace.
    auto value = [&]() -> std::optional<std::string_view> {
      // At the end of argv nothing is read and the index does not move.
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    auto fail = [&](std::string_view why) {
      // Example message: "--wired-output: expects 0, 1 or 2".
      error = std::string(option) + ": " + std::string(why);
      return false;
    };
    // Parsing carries on after --help, so a later bad option still makes the call fail.
    if (option == "--help" || option == "-h") {
      out.help = true;
    } else if (option == "--no-status") {
      out.status = false;
    } else if (option == "--pace") {
      out.options.paceReplies = true;
    } else if (option == "--reversed-leads") {
      out.options.bench.meterLeadsReversed = true;
    } else if (option == "--fresh-drive") {
      out.options.stageSetUp = false;
    } else if (option == "--stage") {
      const auto kind = Then(value(), [](std::string_view t) { return ParseStageKind(t); });
      if (!kind) return fail("expects 6m, 4m or 2m");
      out.options.stageKind = *kind;
    } else if (option == "--offset" || option == "--speed") {
      const auto number = Then(value(), [](std::string_view t) { return Number<double>(t); });
      // Speed must be strictly positive, so "--speed 0" fails; an offset may be zero or negative,
      // as in "--offset -10".
      if (!number || (option == "--speed" && *number <= 0)) return fail("expects a number");
      (option == "--offset" ? out.options.bench.offsetMm : out.options.bench.stageSpeedOverrideMmPerS) = *number;
    } else if (option == "--wired-output") {
      const auto output = Then(value(), [](std::string_view t) { return Number<int>(t); });
      // Example: "--wired-output 3" or "--wired-output x" fails with the same message.
      if (!output || *output < 0 || *output > 2) return fail("expects 0, 1 or 2");
      out.options.bench.wiredOutput = *output;
    } else if (option == "--transmitter-port" || option == "--stage-port" ||
               option == "--meter-port") {
      const auto name = value();
      // An empty argument, as in --stage-port "", is refused rather than stored.
      if (!name || name->empty()) return fail("expects a port name");
      std::string& port = option == "--transmitter-port" ? out.options.transmitterPort
                          : option == "--stage-port"     ? out.options.stagePort
                                                         : out.options.meterPort;
      port = std::string(*name);
    } else if (option == "--link-dir") {
      const auto dir = value();
      if (!dir || dir->empty()) return fail("expects a folder");
      out.linkDir = std::string(*dir);
    } else if (option == "--silent") {
      const auto device = Then(value(), [](std::string_view t) { return DeviceNamed(t); });
      if (!device) return fail("expects transmitter, stage or meter");
      // A default Faults with only `silent` set; "--silent stage --delay stage:200" gives two
      // separate entries for the stage.
      Faults faults;
      faults.silent = true;
      out.faults.emplace_back(*device, faults);
    } else if (option == "--delay") {
      const auto text = value();
      // A missing value yields npos and takes the same error path as a value without a colon.
      const size_t colon = text ? text->find(':') : std::string_view::npos;
      if (colon == std::string_view::npos) return fail("expects DEVICE:MS");
      // Splits at the first colon: "meter:250" gives the meter and 250 ms; "meter:" fails because
      // the empty number does not parse, and "meter:-5" fails the sign check below.
      const auto device = DeviceNamed(text->substr(0, colon));
      const auto ms = Number<int>(text->substr(colon + 1));
      if (!device || !ms || *ms < 0) return fail("expects DEVICE:MS");
      Faults faults;
      faults.delayMs = *ms;
      out.faults.emplace_back(*device, faults);
    } else {
      // Positional arguments land here too, since every accepted argument starts with an option
      // name.
      error = std::string(option) + ": unknown option";
      return false;
    }
  }
  return true;
}

}  // namespace tavro::sim
