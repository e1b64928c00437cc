/*
 * Turns the program's argument list into a CommandLine, and supplies the help and version texts.
 * ParseCommandLine walks the arguments one at a time, sets a flag for each switch and hands each
 * port value to ParsePort. The first argument it does not understand, or a malformed port, ends
 * the parse with a message in error and no result.
 */
#include "app/shell/command_line.h"

#include <QRegularExpression>

#include "records/recorder/station.h"

namespace tavro {
namespace {

bool ParsePort(const QString& value, CommandLine& options) {
  // The name must be COM and a number without a leading zero, and the path must start with a
  // slash: com2=/dev/ttyUSB1 gives ("COM2", "/dev/ttyUSB1"), while COM02=/dev/x and COM2=dev/x
  // fail.
  static const QRegularExpression form(QStringLiteral("^(COM[1-9][0-9]*)=(/.+)$"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = form.match(value);
  if (!match.hasMatch()) return false;
  // Ports are appended in order, so a name given twice appears twice.
  options.ports.emplace_back(match.captured(1).toUpper().toStdString(),
                             match.captured(2).toStdString());
  return true;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString* error) {
  CommandLine options;
  // Index 0 is the program's own name.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--simulated-bench")) {
      options.simulatedBench = true;
    } else if (argument == QLatin1String("--fast")) {
      options.fastMode = true;
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      options.help = true;
    } else if (argument == QLatin1String("--version")) {
      options.version = true;
    } else if (argument == QLatin1String("--port") && i + 1 < arguments.size()) {
      if (!ParsePort(arguments[++i], options)) {
        *error = QStringLiteral("--port expects COMn=/device/path, not \"%1\"").arg(arguments[i]);
        return std::nullopt;
      }
    } else if (argument.startsWith(QLatin1String("--port="))) {
      // mid(7) drops the seven characters of "--port=".
      if (!ParsePort(argument.mid(7), options)) {
        *error = QStringLiteral("--port expects COMn=/device/path, not \"%1\"").arg(argument.mid(7));
        return std::nullopt;
      }
    } else {
      *error = QStringLiteral("unknown option \"%1\"").arg(argument);
      return std::nullopt;
    }
  }
  // A flag may repeat; setting it twice changes nothing.
  return options;
}

QString CommandLineHelp() {
  return QStringLiteral(
      "usage: tavro [--simulated-bench] [--fast] [--port COMn=/dev/path ...]\n"
      "       tavro records list|show|export ...\n"
      "       tavro dataset save|diff|restore ...\n"
      "       tavro echo golden build|check ...\n"
      "       tavro --version | --help\n"
      "  --simulated-bench        start the built-in simulated bench (transmitter on COM1,\n"
      "                           motion stage on COM2, multimeter on COM3)\n"
      "  --fast                   fast mode: a reply ends as soon as it is complete by its own\n"
      "                           framing, not after the line's silence (the window says so)\n"
      "  --port COMn=/dev/path    use the device at /dev/path for the port name COMn\n"
      "                           (repeatable; --port=COMn=/dev/path also works)\n"
      "  --version                print the version and the build, then end\n"
      "  -h, --help               print this help, then end\n"
      "Ports can also be named in Setting.ini (beside the executable, or in the\n"
      "user's configuration folder when the program's folder is not writable):\n"
      "  [PORTS]\n"
      "  COM1=/dev/ttyUSB0\n"
      "and fast mode for every run:\n"
      "  [LINE]\n"
      "  FastMode=ON\n"
      "The records of the runs: tavro records list|show|export ... (tavro records --help).\n"
      "Parameter datasets: tavro dataset save|diff|restore ... (tavro dataset --help).\n"
      "Echo curves: tavro echo golden build|check ... (tavro echo --help).\n"
      "Qt's own options (-platform offscreen, -style ...) are taken as well.\n");
}

QString VersionText(const QString& build) {
  return QStringLiteral("tavro %1 (build %2)\n").arg(ProgramVersion(), build);
}

}  // namespace tavro
