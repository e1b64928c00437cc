// Datasets against a transmitter on a pseudo-terminal, through the
// `tavro dataset` command: the simulated transmitter, and an independent
// one (pymodbus's RTU server code). Save, change three parameters on the
// device, compare, restore, compare again; bad files and failed writes.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <memory>

#include "app/datasets/dataset_command.h"
#include "link/fast_mode.h"
#include "link/register_map.h"
#include "sim/simulated_bench.h"
#include "tests/records/records_fixture.h"
#include "tests/support/program_state.h"

namespace tavro {
namespace {

// A transmitter the test can reach behind the tool's back.
class Peer {
 public:
  virtual ~Peer() = default;
  // Each peer gives a test a second path to the transmitter's registers, besides the tool under
  // test. Port names where the tool should connect. Word reads one 16-bit register and SetWord
  // changes one. A test can then change the device behind the tool's back and check what a restore
  // left there.
  virtual QString Port() = 0;
  virtual uint16_t Word(uint16_t reg) = 0;
  virtual void SetWord(uint16_t reg, uint16_t value) = 0;
};

// Drives an in-process simulated bench. Reads and edits go straight to the transmitter's register
// image, with no serial traffic.
class SimulatedPeer : public Peer {
 public:
  SimulatedPeer() : bench_(std::make_unique<sim::SimulatedBench>()) {}
  QString Port() override { return QStringLiteral("COM1"); }  // as the strip names it
  uint16_t Word(uint16_t reg) override { return transmitter().Registers().Word(reg); }
  void SetWord(uint16_t reg, uint16_t value) override {
    // Edit changes the image directly. RoundTripOnTheSimulatedTransmitter finds exactly one write
    // logged after four SetWord calls, so these edits never show in Writes().
    transmitter().Edit([&](RegisterImage& r) { r.SetWord(reg, value); });
  }
  // The bench is exposed for tests that inject faults; the transmitter for its write log, commit
  // count and address.
  sim::SimulatedBench& bench() { return *bench_; }
  sim::Transmitter& transmitter() { return bench_->transmitter(); }

 private:
  std::unique_ptr<sim::SimulatedBench> bench_;
};

// pymodbus's framer, request handling and register store behind a pty,
// starting from the simulated transmitter's factory registers.
class PymodbusPeer : public Peer {
 public:
  // Writes the factory words of the mirrored range to words.txt, one decimal word per line, in
  // register order from reg::kMirrorFirst. It then starts the Python peer script with "1" and that
  // file, and keeps the first line the script prints as the port.
  explicit PymodbusPeer(const QString& folder) {
    const QString words = folder + QStringLiteral("/words.txt");
    QFile file(words);
    // A failed open is only reported here and construction goes on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const RegisterImage factory = sim::FactoryRegisters();
    for (uint16_t r = reg::kMirrorFirst; r < reg::kMirrorFirst + reg::kMirrorCount; ++r) {
      file.write(QByteArray::number(factory.Word(r)) + '\n');
    }
    file.close();
    process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TAVRO_PYMODBUS_PEER), "1", words});
    // If the script prints nothing within 10 s, Line() records a failure and returns an empty
    // string. Each test's ASSERT_FALSE(port.isEmpty()) then stops on it.
    port_ = Line();
  }
  // Closes the script's input first and gives it 5 s to exit on its own. Only then is it killed,
  // with up to 2 s more for the process to end before QProcess is destroyed.
  ~PymodbusPeer() override {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(2000);
  }
  QString Port() override { return port_; }
  // Sends "get <register>" and parses the one reply line as a decimal word. An empty reply after a
  // timeout becomes 0.
  uint16_t Word(uint16_t reg) override {
    process_.write(QStringLiteral("get %1\n").arg(reg).toLatin1());
    return static_cast<uint16_t>(Line().toUInt());
  }
  // Sends "set <register> <value>" and expects the reply line "ok". Any other reply is a non-fatal
  // failure, and the test continues.
  void SetWord(uint16_t reg, uint16_t value) override {
    process_.write(QStringLiteral("set %1 %2\n").arg(reg).arg(value).toLatin1());
    EXPECT_EQ(Line(), "ok");
  }

 private:
  // Blocks until a whole line is buffered, waiting at most 10 s for each chunk of output. On a
  // timeout, the script's stderr goes into the failure message. The returned line is trimmed of
  // its newline and spaces.
  QString Line() {
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(10000)) {
        ADD_FAILURE() << "the pymodbus peer said nothing: " << process_.readAllStandardError().toStdString();
        return {};
      }
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }

  QProcess process_;
  QString port_;
};

// status is RunDatasetCommand's return value. In these tests it is 0 for success or no
// differences, 1 for differences or a failed write, and 2 for refused arguments or files. out and
// err hold what the command printed.
struct Result {
  int status;
  QString out, err;
};

class DatasetCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset both before and after each test, so program-wide state a test leaves does not carry
    // into the next.
    test::ResetProgramState();
    SetFastMode(true);  // replies end at their frame; nothing here is about the line's timing
    // The temporary folder holds the dataset files and the records database, so no test can run
    // without it.
    ASSERT_TRUE(folder.isValid());
  }
  void TearDown() override { test::ResetProgramState(); }

  // The folder's path, with a trailing slash, is the command's working folder; Database() looks
  // for records.sqlite3 there. The streams write into result's strings and are flushed before
  // returning, since QTextStream buffers its text.
  Result Run(QStringList arguments) {
    Result result{};
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.status = RunDatasetCommand(arguments, folder.path() + QStringLiteral("/"), out, err);
    out.flush();
    err.flush();
    return result;
  }
  QString File(const QString& name) const { return folder.filePath(name); }
  QString Database() const { return folder.filePath(QStringLiteral("records.sqlite3")); }

  // The rows of the differences table (after its header).
  static QStringList Rows(const QString& table) {
    // SkipEmptyParts drops the empty piece after the final newline, and removeFirst drops the
    // table's header line.
    QStringList rows = table.split('\n', Qt::SkipEmptyParts);
    if (!rows.isEmpty()) rows.removeFirst();
    return rows;
  }
  // Takes each row's first space-separated field, so a row beginning "4233 " gives "4233".
  static QStringList RegistersOf(const QStringList& rows) {
    QStringList registers;
    for (const QString& row : rows) registers << row.section(' ', 0, 0);
    return registers;
  }

  // Shared by both peers: save, change three parameters behind the tool, diff, restore, diff
  // again, then read the records database. Both peers go through the same calls, so the tool's
  // traffic is checked against two transmitter implementations.
  void RoundTrip(Peer& peer) {
    const QString port = peer.Port();
    ASSERT_FALSE(port.isEmpty());
    const QString saved = File("unit.json");
    Result r = Run({"save", "--port", port, "--id", "1", "--output", saved});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    ASSERT_TRUE(QFile::exists(saved));

    // Three parameters changed on the device: a float, a filter level, an item.
    const uint16_t maxLow = peer.Word(reg::maxLevel);
    const uint16_t maxHigh = peer.Word(reg::maxLevel + 1);
    peer.SetWord(reg::maxLevel + 1, 0x43A0);  // 320.0
    peer.SetWord(reg::maxLevel, 0);
    peer.SetWord(reg::filterLevel, 80);
    peer.SetWord(reg::unit, 3);

    // diff exits 1 when anything differs. The rows are expected in register order: 4233 Max Level,
    // 4246 Filter Level, 4247 Unit.
    r = Run({"diff", saved, "--port", port});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    const QStringList rows = Rows(r.out);
    EXPECT_EQ(RegistersOf(rows), (QStringList{"4233", "4246", "4247"})) << r.out.toStdString();
    // The Max Level row carries both sides: 320.00 from the device and 200.00, the factory value
    // saved in the file.
    EXPECT_TRUE(rows.value(0).contains("320.00")) << r.out.toStdString();
    EXPECT_TRUE(rows.value(0).contains("200.00")) << r.out.toStdString();
    // Unit word 3 shows as "in.".
    EXPECT_TRUE(rows.value(2).contains("in.")) << r.out.toStdString();

    // The restore's status 0 requires every written parameter to read back as written.
    r = Run({"restore", saved, "--port", port});
    ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
    // The differences come first, then what was written.
    EXPECT_EQ(RegistersOf(Rows(r.out)).mid(0, 3), (QStringList{"4233", "4246", "4247"})) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("3 parameters written and read back")) << r.out.toStdString();
    // These checks go through the peer, not the tool, so a restore that only reported success
    // would fail here. 50 and 2 are the factory values the file held.
    EXPECT_EQ(peer.Word(reg::maxLevel), maxLow);
    EXPECT_EQ(peer.Word(reg::maxLevel + 1), maxHigh);
    EXPECT_EQ(peer.Word(reg::filterLevel), 50);
    EXPECT_EQ(peer.Word(reg::unit), 2);

    // After the restore the second diff must find nothing: status 0 and exactly "no
    // differences\n".
    r = Run({"diff", saved, "--port", port});
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.out, "no differences\n");

    // The write is a run of the records, each register with its old and new value.
    EXPECT_EQ(test::Sqlite3(Database(), "SELECT kind, outcome FROM runs"), QStringList{"dataset_write|pass"});
    // Only registers whose word changed are recorded, each with its previous and new value. 320.0
    // is 0x43A00000 and 200.0 is 0x43480000, and both low words are 0. So only 4234 appears, going
    // from 0x43A0 = 17312 to 0x4348 = 17224. 4293 and 4296, each going from 0 to 1, are the two
    // registers the HART test below sees written after the parameters.
    EXPECT_EQ(test::Sqlite3(Database(), "SELECT name, previous, value FROM measurements ORDER BY seq"),
              (QStringList{"register 4234|17312.0|17224.0", "register 4246|80.0|50.0",
                           "register 4247|3.0|2.0", "register 4293|0.0|1.0", "register 4296|0.0|1.0"}));
    // The run records the path of the dataset file it restored from.
    EXPECT_EQ(test::Sqlite3(Database(), "SELECT value FROM run_fields WHERE name = 'dataset'"), QStringList{saved});
  }

  QTemporaryDir folder;
};

TEST_F(DatasetCommandTest, RoundTripOnTheSimulatedTransmitter) {
  SimulatedPeer peer;
  RoundTrip(peer);
  // One block write, with the commit flags, as "Sync" writes it.
  const std::vector<sim::RegisterWrite> writes = peer.transmitter().Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, reg::kParameterBlockFirst);
  EXPECT_EQ(writes[0].words.size(), size_t{reg::kParameterBlockCount});
  EXPECT_EQ(peer.transmitter().Commits(), 1u);
}

TEST_F(DatasetCommandTest, RoundTripOnAnIndependentModbusTransmitter) {
  // The same round trip against the pymodbus peer, which starts from the factory words. Here only
  // the registers can be checked, not a write log or commits.
  PymodbusPeer peer(folder.path());
  RoundTrip(peer);
}

// An independent transmitter holding what the window cannot type: its
// backup saves, compares with it as equal, and writes the odd value back as
// its words when the unit later holds another.
TEST_F(DatasetCommandTest, AnOddUnitsBackupLoadsComparesAndRestores) {
  PymodbusPeer peer(folder.path());
  const QString port = peer.Port();
  ASSERT_FALSE(port.isEmpty());
  // 0xFFFF (65535) is outside the language list.
  peer.SetWord(reg::language, 0xFFFF);
  // The low word is zeroed first, so the count becomes exactly 0x80000000 = 2147483648, the value
  // the diff shows below.
  peer.SetWord(reg::windowLockTime, 0);
  peer.SetWord(reg::windowLockTime + 1, 0x8000);  // 2^31 and more
  const QString saved = File("odd.json");
  Result r = Run({"save", "--port", port, "--output", saved});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();

  // The save keeps these odd values as their words, so comparing with the same device finds
  // nothing.
  r = Run({"diff", saved, "--port", port});
  EXPECT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
  EXPECT_EQ(r.out, "no differences\n");

  // Language becomes 1 and both words of the window lock time are now 0, so the count reads 0.
  peer.SetWord(reg::language, 1);
  peer.SetWord(reg::windowLockTime + 1, 0);
  r = Run({"diff", saved, "--port", port});
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  const QStringList rows = Rows(r.out);
  // 4245 is Language and 4291 is the window lock time's low register. The file's side of each row
  // ends with the flag the save put on it.
  EXPECT_EQ(RegistersOf(rows), (QStringList{"4245", "4291"})) << r.out.toStdString();
  EXPECT_TRUE(rows.value(0).endsWith("65535 (outside its list)")) << r.out.toStdString();
  EXPECT_TRUE(rows.value(1).endsWith("2147483648 (outside its range)")) << r.out.toStdString();

  // The restore writes the saved raw words back as they were: 0xFFFF for language and 0x8000 for
  // the high word.
  r = Run({"restore", saved, "--port", port});
  ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
  EXPECT_EQ(peer.Word(reg::language), 0xFFFF);
  EXPECT_EQ(peer.Word(reg::windowLockTime + 1), 0x8000);
  EXPECT_EQ(Run({"diff", saved, "--port", port}).out, "no differences\n");
}

// A file that holds only some parameters is not the unit: what it lacks is
// a difference, and the command says so by its status.
TEST_F(DatasetCommandTest, AFileMissingParametersDiffersFromTheDevice) {
  SimulatedPeer peer;
  ASSERT_EQ(Run({"save", "--port", "COM1", "--output", File("unit.json")}).status, 0);
  QFile file(File("unit.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QJsonObject top = QJsonDocument::fromJson(file.readAll()).object();
  file.close();
  QJsonArray parameters = top["parameters"].toArray();
  // Walks backward so that removeAt never shifts an entry not yet checked onto the current index.
  for (qsizetype i = parameters.size() - 1; i >= 0; --i) {
    if (parameters[i].toObject()["register"].toInt() == reg::maxLevel) parameters.removeAt(i);
  }
  top["parameters"] = parameters;
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QJsonDocument(top).toJson());
  file.close();

  // The parameter the file lacks is still a row. The device side shows 200.00, the file side
  // "(missing)", and the row's note says which side lacks it.
  const Result r = Run({"diff", File("unit.json"), "--port", "COM1"});
  EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
  const QStringList rows = Rows(r.out);
  EXPECT_EQ(RegistersOf(rows), QStringList{"4233"}) << r.out.toStdString();
  EXPECT_TRUE(rows.value(0).contains("200.00") && rows.value(0).contains("(missing)") &&
              rows.value(0).endsWith("(missing in the file)"))
      << r.out.toStdString();
}


TEST_F(DatasetCommandTest, TwoFilesAreComparedWithoutADevice) {
  SimulatedPeer peer;
  ASSERT_EQ(Run({"save", "--port", "COM1", "--output", File("a.json")}).status, 0);
  // The two saves differ only in language, English before and Traditional after.
  peer.SetWord(reg::language, 1);
  ASSERT_EQ(Run({"save", "--port", "COM1", "--output", File("b.json")}).status, 0);
  // Two file paths and no --port compare the files alone, without touching the transmitter.
  const Result r = Run({"diff", File("a.json"), File("b.json")});
  EXPECT_EQ(r.status, 1);
  const QStringList rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 1) << r.out.toStdString();
  EXPECT_TRUE(rows[0].contains("English") && rows[0].contains("Traditional")) << rows[0].toStdString();
}

TEST_F(DatasetCommandTest, ABadFileIsRefusedAndNothingIsWritten) {
  SimulatedPeer peer;
  ASSERT_EQ(Run({"save", "--port", "COM1", "--output", File("unit.json")}).status, 0);
  QFile file(File("unit.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray good = file.readAll();
  file.close();
  // Each case replaces unit.json with a damaged copy of a good save. The restore must refuse it
  // with status 2 and write nothing.
  struct Case {
    const char* what;
    QByteArray json;
    const char* message;
  };
  // The first case cuts the JSON after 200 bytes. The second swaps the unit's saved value "mm" for
  // "km", which is not an item of its list.
  const Case cases[] = {
      {"truncated", good.left(200), "not a readable file"},
      {"unknown item", QByteArray(good).replace("\"value\": \"mm\"", "\"value\": \"km\""),
       "register 4247 \"Unit\": \"km\" is not an item"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.json);
    file.close();
    // Clears the write log so each case is judged on its own writes.
    peer.transmitter().ClearWrites();
    const Result r = Run({"restore", File("unit.json"), "--port", "COM1"});
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_TRUE(r.err.contains(c.message)) << c.what << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("nothing was written")) << c.what << ": " << r.err.toStdString();
    EXPECT_TRUE(peer.transmitter().Writes().empty()) << c.what;
  }
  // A refused file never opens a run, so the records database is never even created.
  EXPECT_FALSE(QFile::exists(Database()));
}

TEST_F(DatasetCommandTest, ARefusedWriteSaysWhichRegistersWereWritten) {
  SimulatedPeer peer;
  ASSERT_EQ(Run({"save", "--port", "COM1", "--output", File("unit.json")}).status, 0);
  // Unit is set to 3 so the restore has something to write. The fault makes the transmitter refuse
  // writes to reg::unit, 4247.
  peer.SetWord(reg::unit, 3);
  peer.bench().SetFaults(sim::Device::kTransmitter, {.refusedWrites = {reg::unit}});
  const Result r = Run({"restore", File("unit.json"), "--port", "COM1"});
  // A write the transmitter refuses gives status 1, unlike the status 2 of a refused file.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("寫入失敗")) << r.err.toStdString();
  // The unit was the only difference, so nothing was written and 4247 is listed as not written.
  EXPECT_TRUE(r.err.contains("registers written: none; not written: 4247")) << r.err.toStdString();
  // The failed write is still recorded as a run, with outcome "error".
  EXPECT_EQ(test::Sqlite3(Database(), "SELECT kind, outcome FROM runs"), QStringList{"dataset_write|error"});
}

TEST_F(DatasetCommandTest, ANewAddressIsFollowedForTheReadBack) {
  SimulatedPeer peer;
  peer.SetWord(reg::modbusId, 7);
  // The unit answers at 7 now; the dataset saved there asks for 1 again.
  ASSERT_EQ(Run({"save", "--port", "COM1", "--id", "7", "--output", File("unit.json")}).status, 0);
  QFile file(File("unit.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray json = file.readAll();
  file.close();
  // Replaces the quoted value "7", the Modbus ID here, with "12". The restore therefore moves the
  // unit from address 7 to 12.
  json.replace("\"value\": \"7\"", "\"value\": \"12\"");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(json);
  file.close();
  // --id 7 is where the unit answers before the write. The read-back has to follow it to 12 for
  // status 0.
  const Result r = Run({"restore", File("unit.json"), "--port", "COM1", "--id", "7"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("now answers at address 12")) << r.out.toStdString();
  EXPECT_EQ(peer.transmitter().ModbusAddress(), 12);
}

TEST_F(DatasetCommandTest, AReplacementUnitKeepsItsOwnCalibrationUnlessAsked) {
  SimulatedPeer peer;
  ASSERT_EQ(Run({"save", "--port", "COM1", "--output", File("old.json")}).status, 0);
  // The replacement: its own calibration, markers and serial, and the
  // configuration of a fresh unit.
  peer.transmitter().Edit([](RegisterImage& r) {
    r.SetText(reg::productText2, 7, "TDR6-CA-2");
    r.lowCount = 1187.25f;
    r.spanValue = 0.8842f;
    r.dac[0] = static_cast<uint16_t>(r.dac[0] - 21);
    r.echoMarker[2] = static_cast<uint16_t>(r.echoMarker[2] + 9);
    r.maxLevel = 450.0f;
    r.unit = 0;
  });
  // A snapshot of the replacement's registers, to check the kept unit data word for word after the
  // restore.
  const RegisterImage replacement = peer.transmitter().Registers();

  Result r = Run({"restore", File("old.json"), "--port", "COM1"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
  // Only Max Level and Unit are written. The five edited unit-specific parameters are listed but
  // left: product text, Low Count, span, one DAC code and one echo marker.
  EXPECT_TRUE(r.out.contains("2 parameters written and read back")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("5 differing parameters left as the unit holds them")) << r.out.toStdString();
  // The first seven rows are those seven differences in register order. Each unit-specific row
  // ends with its note; the two configuration rows do not.
  const QStringList table = Rows(r.out).mid(0, 7);
  EXPECT_EQ(RegistersOf(table), (QStringList{"4218", "4233", "4247", "4261", "4266", "4268", "4283"}))
      << r.out.toStdString();
  for (const QString& row : table) {
    const bool unitData = !row.startsWith("4233") && !row.startsWith("4247");
    EXPECT_EQ(row.endsWith("(unit-specific, not written)"), unitData) << row.toStdString();
  }
  const RegisterImage unit = peer.transmitter().Registers();
  EXPECT_EQ(unit.maxLevel, 200.0f);
  EXPECT_EQ(unit.unit, 2);
  // Both words of each float calibration are checked, and only the edited elements of dac and
  // echoMarker.
  const int kept[] = {reg::productText2, reg::lowCount,   reg::lowCount + 1,     reg::spanValue,
                       reg::spanValue + 1, reg::dac,        reg::echoMarker + 2};
  for (int r : kept) {
    EXPECT_EQ(unit.Word(static_cast<uint16_t>(r)), replacement.Word(static_cast<uint16_t>(r))) << "register " << r;
  }
  // Only the configuration is in the record of the write.
  EXPECT_EQ(test::Sqlite3(Database(), "SELECT name FROM measurements ORDER BY seq"),
            (QStringList{"register 4234", "register 4247", "register 4293", "register 4296"}));

  // Asked for, the old unit's calibration and texts go too.
  r = Run({"restore", File("old.json"), "--port", "COM1", "--with-unit-data"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
  // This time the five unit-specific parameters are written; Max Level and Unit already match.
  // Afterwards nothing differs from the old unit's file.
  EXPECT_TRUE(r.out.contains("5 parameters written and read back")) << r.out.toStdString();
  EXPECT_EQ(Run({"diff", File("old.json"), "--port", "COM1"}).out, "no differences\n");
  // The query returns a single row, so only the restore run with --with-unit-data recorded a 'unit
  // data' field.
  EXPECT_EQ(test::Sqlite3(Database(), "SELECT value FROM run_fields WHERE name = 'unit data'"),
            QStringList{"written"});
}

TEST_F(DatasetCommandTest, RoundTripOverHart) {
  SimulatedPeer peer;
  const QString saved = File("unit.json");
  // --hart reads the parameters over HART instead of Modbus.
  Result r = Run({"save", "--hart", "--port", "COM1", "--output", saved});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // The same parameters as over Modbus.
  ASSERT_EQ(Run({"save", "--port", "COM1", "--output", File("modbus.json")}).status, 0);
  // The HART and Modbus saves must hold the same values.
  EXPECT_EQ(Run({"diff", saved, File("modbus.json")}).out, "no differences\n");

  const RegisterImage before = peer.transmitter().Registers();
  peer.transmitter().Edit([](RegisterImage& image) {
    image.maxLevel = 320.0f;
    image.filterLevel = 80;
    image.windowLockTime = 70000;  // both words of a 32-bit value
  });
  // The diff over HART finds three rows. The window lock time is one row at 4291, though both of
  // its words changed.
  r = Run({"diff", "--hart", saved, "--port", "COM1"});
  EXPECT_EQ(r.status, 1) << r.err.toStdString();
  EXPECT_EQ(RegistersOf(Rows(r.out)), (QStringList{"4233", "4246", "4291"})) << r.out.toStdString();

  // Cleared so that only this restore's writes are listed below.
  peer.transmitter().ClearWrites();
  r = Run({"restore", "--hart", saved, "--port", "COM1"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("3 parameters written and read back")) << r.out.toStdString();
  const RegisterImage after = peer.transmitter().Registers();
  EXPECT_EQ(after.maxLevel, before.maxLevel);
  EXPECT_EQ(after.filterLevel, before.filterLevel);
  EXPECT_EQ(after.windowLockTime, before.windowLockTime);
  // One write per parameter in the write-all's order, then the commit flags.
  QStringList writes;
  // Each write becomes "<first register>x<word count>".
  for (const sim::RegisterWrite& w : peer.transmitter().Writes()) writes << QString("%1x%2").arg(w.first).arg(w.words.size());
  // Over HART each differing parameter is written on its own: 2 words for a float or 32-bit count,
  // 1 for the filter level. The two single-word writes at 4293 and 4296 follow; this test's own
  // comment calls them the commit flags.
  EXPECT_EQ(writes, (QStringList{"4233x2", "4246x1", "4291x2", "4293x1", "4296x1"}));
  EXPECT_EQ(Run({"diff", "--hart", saved, "--port", "COM1"}).out, "no differences\n");
  EXPECT_EQ(test::Sqlite3(Database(), "SELECT kind, outcome FROM runs"), QStringList{"dataset_write|pass"});
  // 70000 is 0x00011170. So the window lock time's low word 4291 goes from 0x1170 = 4464 back to
  // 20, and its high word 4292 from 1 to 0. Max Level again changes only its high word, 4234.
  EXPECT_EQ(test::Sqlite3(Database(), "SELECT name, previous, value FROM measurements ORDER BY seq"),
            (QStringList{"register 4234|17312.0|17224.0", "register 4246|80.0|50.0", "register 4291|4464.0|20.0",
                         "register 4292|1.0|0.0", "register 4293|0.0|1.0", "register 4296|0.0|1.0"}));
  // The run records the transmitter line as HART at 1200 baud.
  EXPECT_EQ(test::Sqlite3(Database(), "SELECT transmitter_line FROM runs"), QStringList{"COM1 HART, 1200 baud"});

  // The product texts are not HART's to write, even when asked for.
  peer.transmitter().Edit([](RegisterImage& image) {
    image.SetText(reg::productText2, 7, "TDR6-CA-2");
    image.dac[0] = static_cast<uint16_t>(image.dac[0] + 5);
  });
  // One word of the replacement's product text, kept to show the restore leaves it as it is.
  const uint16_t replacementText = peer.Word(reg::productText2 + 4);
  r = Run({"restore", "--hart", saved, "--port", "COM1", "--with-unit-data"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
  // Two differences: the product text at 4218, which HART cannot write, and the DAC code at 4268,
  // which it does write.
  const QStringList rows = Rows(r.out).mid(0, 2);
  EXPECT_EQ(RegistersOf(rows), (QStringList{"4218", "4268"})) << r.out.toStdString();
  EXPECT_TRUE(rows.value(0).endsWith("(HART cannot write, not written)")) << r.out.toStdString();
  EXPECT_FALSE(rows.value(1).contains("not written")) << r.out.toStdString();
  // The DAC code went back to its saved value while the product text stayed the replacement's.
  EXPECT_EQ(peer.transmitter().Registers().dac[0], before.dac[0]);
  EXPECT_EQ(peer.Word(reg::productText2 + 4), replacementText);
}

TEST_F(DatasetCommandTest, ANewRateIsFollowedForTheReadBack) {
  SimulatedPeer peer;
  ASSERT_EQ(Run({"save", "--port", "COM1", "--output", File("unit.json")}).status, 0);
  QFile file(File("unit.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray json = file.readAll();
  file.close();
  // The saved file must hold the rate as "9600" for the edit below to find it.
  ASSERT_TRUE(json.contains("\"value\": \"9600\""));
  // The words still say 9600: the value edited in the file wins.
  json.replace("\"value\": \"9600\"", "\"value\": \"19200\"");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(json);
  file.close();
  // Only the rate is written. The unit then answers at 19200, so the read-back, and the later diff
  // with --baud 19200, must use that rate.
  const Result r = Run({"restore", File("unit.json"), "--port", "COM1"});
  EXPECT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("1 parameters written and read back")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("now answers at address 1, 19200 baud")) << r.out.toStdString();
  EXPECT_EQ(peer.transmitter().ModbusBaud(), 19200u);
  EXPECT_EQ(Run({"diff", File("unit.json"), "--port", "COM1", "--baud", "19200"}).out, "no differences\n");
  // The rate's register 4286 is recorded with both values and a pass verdict from the read-back at
  // the new rate.
  EXPECT_EQ(test::Sqlite3(Database(), "SELECT name, previous, value, verdict FROM measurements WHERE name = 'register 4286'"),
            QStringList{"register 4286|9600.0|19200.0|pass"});
}

TEST_F(DatasetCommandTest, ArgumentsNotUnderstoodAreRefused) {
  // Each list is refused with the usage text. They are: no subcommand, an unknown one, save
  // without port or output, restore without a file, a bare diff, an unoffered rate, --id with no
  // value, and --with-unit-data on save.
  const QStringList cases[] = {
      {},
      {"load"},
      {"save", "--output", "x.json"},  // no port
      {"save", "--port", "COM1"},      // no output
      {"restore", "--port", "COM1"},   // no file
      {"diff"},
      {"save", "--port", "COM1", "--output", "x.json", "--baud", "1234"},
      {"save", "--port", "COM1", "--output", "x.json", "--id"},
      {"save", "--port", "COM1", "--output", "x.json", "--with-unit-data"},
  };
  for (const QStringList& arguments : cases) {
    const Result r = Run(arguments);
    EXPECT_EQ(r.status, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains("usage: tavro dataset")) << arguments.join(' ').toStdString();
  }
  // An ID that parses but is out of range also gets status 2, with its own message naming the ID
  // as invalid.
  const Result id = Run({"save", "--port", "COM1", "--id", "300", "--output", File("x.json")});
  EXPECT_EQ(id.status, 2);
  EXPECT_TRUE(id.err.contains("not a valid Modbus ID")) << id.err.toStdString();
}

}  // namespace
}  // namespace tavro
