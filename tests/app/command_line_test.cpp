/*
 * Checks how the program starts. ParseCommandLine is run on good and bad arguments, and the help
 * text is checked against the parser in both directions. The built binary is run as a child
 * process without a display for `--version` and `--help`, and with the offscreen platform for an
 * unknown option. StartNotes is checked over a table of install places and start conditions, and
 * the simulated bench is checked to map COM1 to COM3 only while its handle lives.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include "app/shell/command_line.h"
#include "app/shell/start_notes.h"
#include "records/recorder/station.h"

namespace tavro::test {
namespace {

TEST(CommandLine, OptionsAndErrors) {
  QString error;
  auto parsed = ParseCommandLine({"tavro"}, &error);
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->simulatedBench);
  EXPECT_FALSE(parsed->fastMode);
  EXPECT_TRUE(parsed->ports.empty());

  // `--port` is given both as a separate argument and in `=` form, and the port names come back
  // upper-cased and in order: "com3" becomes "COM3".
  parsed = ParseCommandLine({"tavro", "--simulated-bench", "--port", "com3=/dev/ttyUSB0",
                             "--port=COM12=/dev/serial/by-id/x"},
                            &error);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->simulatedBench);
  EXPECT_FALSE(parsed->fastMode);
  const std::vector<std::pair<std::string, std::string>> ports{
      {"COM3", "/dev/ttyUSB0"}, {"COM12", "/dev/serial/by-id/x"}};
  EXPECT_EQ(parsed->ports, ports);

  parsed = ParseCommandLine({"tavro", "--fast"}, &error);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->fastMode);

  // Four refusals are tried: a port with no "=path", port number zero, a path that does not start
  // with "/", and an unknown option.
  for (const QStringList& bad : {QStringList{"tavro", "--port", "COM3"},
                                 QStringList{"tavro", "--port", "COM0=/dev/x"},
                                 QStringList{"tavro", "--port", "COM3=ttyUSB0"},
                                 QStringList{"tavro", "--bogus"}}) {
    // The error is cleared each time, so the non-empty check below proves that this call wrote it.
    error.clear();
    EXPECT_FALSE(ParseCommandLine(bad, &error)) << bad.join(' ').toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
}

// Every option the parser takes is in the help, and the help names no option
// the parser refuses.
TEST(CommandLine, HelpListsEveryOptionTheParserTakes) {
  const QString help = CommandLineHelp();
  const struct {
    QStringList arguments;
    const char* inHelp;
  } options[] = {
      {{"--simulated-bench"}, "--simulated-bench"},
      {{"--fast"}, "--fast"},
      {{"--port", "COM1=/dev/ttyUSB0"}, "--port COMn=/dev/path"},
      {{"--port=COM1=/dev/ttyUSB0"}, "--port=COMn=/dev/path"},
      {{"--version"}, "--version"},
      {{"--help"}, "--help"},
      {{"-h"}, "-h"},
  };
  // Each spelling must parse and must also appear word for word in the help.
  for (const auto& option : options) {
    QString error;
    EXPECT_TRUE(ParseCommandLine(QStringList{"tavro"} + option.arguments, &error)) << option.inHelp;
    EXPECT_TRUE(help.contains(QLatin1String(option.inHelp))) << option.inHelp;
  }
  // In the other direction, every word of the help that starts with one or two dashes, at the
  // start or after whitespace, is taken as an option.
  const QRegularExpression named(QStringLiteral("(?:^|\\s)(--?[a-z][a-z-]*)"));
  for (QRegularExpressionMatchIterator it = named.globalMatch(help); it.hasNext();) {
    const QString option = it.next().captured(1);
    if (option == QLatin1String("-platform") || option == QLatin1String("-style")) continue;  // Qt's own
    QStringList arguments{"tavro", option};
    // A bare `--port` is refused (see the bad cases above), so it is given a value.
    if (option == QLatin1String("--port")) arguments << QStringLiteral("COM1=/dev/ttyS0");
    QString error;
    EXPECT_TRUE(ParseCommandLine(arguments, &error)) << option.toStdString() << ": " << error.toStdString();
  }
}

// The program itself, as a script or the package's test calls it: no display
// is needed and nothing else starts.
TEST(CommandLine, VersionAndHelpPrintAndEnd) {
  const QString tavro = QCoreApplication::applicationDirPath() + QStringLiteral("/tavro");
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Without these variables no display platform can be found, so `--version` and `--help` must
  // finish before any window system is needed.
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  process.setProcessEnvironment(environment);

  process.start(tavro, {QStringLiteral("--version")});
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);
  const QString version = QString::fromUtf8(process.readAllStandardOutput());
  // The output must be exactly one line: the name, the version, and either a build hash of at
  // least seven hex digits (optionally followed by "-modified") or "unknown".
  const QRegularExpression form(QStringLiteral("^tavro (\\S+) \\(build ([0-9a-f]{7,}(-modified)?|unknown)\\)\n$"));
  const QRegularExpressionMatch match = form.match(version);
  ASSERT_TRUE(match.hasMatch()) << version.toStdString();
  // The version a recorded run carries.
  EXPECT_EQ(match.captured(1), ProgramVersion());

  // `--help` still wins after another option, and its output equals CommandLineHelp exactly.
  process.start(tavro, {QStringLiteral("--fast"), QStringLiteral("--help")});
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), CommandLineHelp());

  // An option not understood is refused once Qt has taken its own.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.start(tavro, {QStringLiteral("--bogus")});
  ASSERT_TRUE(process.waitForFinished(10000));
  // Exit code 2 tells a refused option apart from a normal end, which gives 0.
  EXPECT_EQ(process.exitCode(), 2);
  EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("tavro: unknown option \"--bogus\""));
}

// What the log says at start: where the files go when not beside the
// program, and the simulated bench on a first start without hardware.
TEST(StartNotes, WhereFilesGoAndHowToStartWithoutHardware) {
  // In `beside` both folders are the program's own; in `installed` settings and data go to
  // separate user folders.
  const FilePlaces beside{"/opt/tavro/", "/opt/tavro/", true};
  const FilePlaces installed{"/home/op/.config/tavro/", "/home/op/.local/share/tavro/", false};
  const struct {
    const char* what;
    FilePlaces places;
    bool firstStart, hardwareNamed, simulatedBench;
    bool saysWhere, saysSimulated;
  } cases[] = {
      {"build folder, later start", beside, false, false, false, false, false},
      {"build folder, first start", beside, true, false, false, false, true},
      {"first start with ports named", beside, true, true, false, false, false},
      {"first start on the simulated bench", beside, true, false, true, false, false},
      {"installed, later start", installed, false, false, false, true, false},
      {"installed, first start", installed, true, false, false, true, true},
  };
  // The table's rule is that where-notes appear only for an installed program. The simulated-bench
  // hint appears only on a first start with no hardware named and no simulated bench already
  // running. For example, "build folder, first start" gives the hint but no where-notes.
  for (const auto& c : cases) {
    const QString settings = c.places.settings + "Setting.ini";
    const QString notes = StartNotes({c.places, settings, c.firstStart, c.hardwareNamed, c.simulatedBench}).join('\n');
    EXPECT_EQ(notes.contains("Settings are kept in " + settings), c.saysWhere) << c.what;
    EXPECT_EQ(notes.contains("saved under " + c.places.data), c.saysWhere) << c.what;
    EXPECT_EQ(notes.contains("tavro --simulated-bench"), c.saysSimulated) << c.what;
    EXPECT_EQ(notes.contains("[PORTS] section of " + settings), c.saysSimulated) << c.what;
  }
}

}  // namespace
}  // namespace tavro::test

#include "app/shell/simulated_bench_seam.h"
#include "link/port_names.h"

namespace tavro::test {
namespace {

TEST(SimulatedBench, NamesTheThreePortsWhileItRuns) {
  QString error;
  std::unique_ptr<RunningBench> bench = StartSimulatedBench(&error);
  ASSERT_NE(bench, nullptr) << error.toStdString();
  // `rfind(prefix, 0) == 0` is a prefix test: each name must resolve to a pseudo-terminal.
  for (const char* name : {"COM1", "COM2", "COM3"}) {
    EXPECT_EQ(ResolvePortName(name).rfind("/dev/pts/", 0), 0u) << name;
  }
  // Once the bench is gone, COM1 resolves to its plain serial device again.
  bench.reset();
  EXPECT_EQ(ResolvePortName("COM1"), "/dev/ttyS0");
}

}  // namespace
}  // namespace tavro::test
