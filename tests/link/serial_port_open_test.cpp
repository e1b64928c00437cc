/*
 * Exercises SerialPort's open and close paths on a pseudo-terminal and checks which single message
 * each failure stage reports: a name that cannot be opened, a file that is no terminal, line
 * settings the driver refuses, and no descriptor left for the wake-up eventfd. After every
 * failure, the tests prove that the device and all descriptors were let go. They do this by taking
 * a non-blocking exclusive flock on the device and by counting the entries in /proc/self/fd before
 * and after. COM names go through the port name map, which TearDown empties so that a name
 * registered by one test never reaches another. The last tests cover moving bytes, reopening, and
 * input that was discarded or left over from before the open.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "link/port_names.h"
#include "link/serial_port.h"
#include "scripted_peer.h"
#include "tests/support/message_capture.h"

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Messages = std::vector<std::string>;

// The count includes "." and ".." and the directory stream's own descriptor. These are the same on
// every call, so only a difference between two calls means anything. If /proc cannot be read, both
// counts are 0 and the comparison passes trivially.
int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

// True when nobody holds the device: the port let go of it.
bool Released(const std::string& path) {
  // O_NONBLOCK keeps the open of a terminal from waiting on the line. O_NOCTTY keeps the test
  // process from taking the device as its controlling terminal. A path that cannot be opened
  // counts as not released.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  // This fails while another open file description holds a lock on the device. Closing the
  // descriptor then drops the test's own lock, so the check leaves nothing held.
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

class TempFile {
 public:
  TempFile() {
    char name[] = "/tmp/tavro-link-XXXXXX";
    // mkstemp writes the unique name into the array in place. Only the path is kept, so the
    // descriptor is closed at once. If mkstemp fails, the path stays the template.
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~TempFile() { unlink(path.c_str()); }
  std::string path;
};

class SerialPortOpen : public ::testing::Test {
 protected:
  void TearDown() override { ClearPortNames(); }
  test::PtyPair pty;
  test::MessageCapture capture;
};

TEST_F(SerialPortOpen, OpensAPseudoTerminalRawAtTheRateAndClosesQuietly) {
  SerialPort never;
  never.Close();  // never opened: nothing happens
  EXPECT_FALSE(never.IsOpen());

  SerialPort port;
  ASSERT_TRUE(port.Open(pty.slavePath(), 19200, 8, 0, 0));
  EXPECT_TRUE(port.IsOpen());
  termios tio{};
  // The two sides of a pseudo-terminal share one set of termios settings, so reading them through
  // the master shows what the port set on the slave.
  ASSERT_EQ(tcgetattr(pty.master(), &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), B19200);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);

  // Opening an open port again starts from a clean state.
  EXPECT_TRUE(port.Open(pty.slavePath(), 9600, 8, 0, 2));
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  port.Close();
  EXPECT_TRUE(Released(pty.slavePath()));
  EXPECT_EQ(capture.messages, Messages{});
}

TEST_F(SerialPortOpen, ComNamesResolveThroughTheMap) {
  RegisterPortName("COM7", pty.slavePath());
  SerialPort port;
  EXPECT_TRUE(port.Open("COM7", 9600, 8, 0, 0));
  EXPECT_EQ(capture.messages, Messages{});
}

TEST_F(SerialPortOpen, AMissingOrUnnamedDeviceFailsToOpen) {
  RegisterPortName("COM9", "/dev/tavro-no-such-port");
  // The names are empty, unknown, COM0, a COM name mapped to a missing device, the missing device
  // itself, and a directory. Each must fail with the open message alone, once from Open and once
  // from OpenHart.
  for (const char* name : {"", "XYZ", "COM0", "COM9", "/dev/tavro-no-such-port", "/tmp"}) {
    capture.messages.clear();
    SerialPort port;
    EXPECT_FALSE(port.Open(name, 9600, 8, 0, 0)) << name;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(capture.messages, Messages{"Open Fails!"}) << name;
    capture.messages.clear();
    EXPECT_FALSE(port.OpenHart(name, 1200)) << name;
    EXPECT_EQ(capture.messages, Messages{"Open Fails!"}) << name;
  }
}

TEST_F(SerialPortOpen, ABusyPortFailsLikeAMissingOneUntilItsOwnerCloses) {
  SerialPort owner;
  ASSERT_TRUE(owner.Open(pty.slavePath(), 9600, 8, 0, 0));
  SerialPort second;
  // While the owner holds the device, the open stage itself refuses it, with the same message as a
  // missing device rather than a setup message.
  EXPECT_FALSE(second.Open(pty.slavePath(), 9600, 8, 0, 0));
  EXPECT_FALSE(second.OpenHart(pty.slavePath(), 1200));
  EXPECT_EQ(capture.messages, (Messages{"Open Fails!", "Open Fails!"}));
  owner.Close();
  capture.messages.clear();
  EXPECT_TRUE(second.Open(pty.slavePath(), 9600, 8, 0, 0));
  EXPECT_EQ(capture.messages, Messages{});
}

TEST_F(SerialPortOpen, ADeviceThatIsNoSerialLineFailsSetupAndIsReleased) {
  TempFile file;
  const int before = OpenDescriptors();
  // A regular file and /dev/null both open, but neither is a terminal. The setup stage must fail
  // and close what it opened, which the descriptor count checks.
  for (const std::string& path : {file.path, std::string("/dev/null")}) {
    capture.messages.clear();
    SerialPort port;
    EXPECT_FALSE(port.Open(path, 9600, 8, 0, 0));
    EXPECT_FALSE(port.OpenHart(path, 1200));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(capture.messages, (Messages{"Setup Fails!", "Setup Fails!"})) << path;
    EXPECT_TRUE(Released(path)) << path;
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(SerialPortOpen, ALineSettingTheDriverCannotTakeFailsSetupStateAndIsReleased) {
  const struct {
    uint32_t baud;
    uint8_t size, parity, stop;
  } cases[] = {{12345, 8, 0, 0}, {0, 8, 0, 0}, {9600, 9, 0, 0}, {9600, 8, 7, 0}, {9600, 8, 0, 3}};
  const int before = OpenDescriptors();
  for (const auto& c : cases) {
    capture.messages.clear();
    SerialPort port;
    EXPECT_FALSE(port.Open(pty.slavePath(), c.baud, c.size, c.parity, c.stop));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(capture.messages, Messages{"Setup State Fails!"}) << c.baud;
    EXPECT_TRUE(Released(pty.slavePath()));
  }
  capture.messages.clear();
  SerialPort hart;
  EXPECT_FALSE(hart.OpenHart(pty.slavePath(), 1234));
  EXPECT_EQ(capture.messages, Messages{"Setup State Fails!"});
  EXPECT_EQ(OpenDescriptors(), before);

  // The failures left the line usable.
  SerialPort port;
  EXPECT_TRUE(port.Open(pty.slavePath(), 9600, 8, 0, 0));
}

TEST_F(SerialPortOpen, NoRoomForTheTimeoutMachineryFailsSetupTimeoutAndIsReleased) {
  // Let the process open exactly one more descriptor: the device opens, the
  // eventfd that lets Close wake a blocked call does not.
  const int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int before = OpenDescriptors();
  bool opened = true;
  bool openedHart = true;
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
  SerialPort port;
  // The sanitizers' type check needs a descriptor the first time it meets
  // the class; let it meet it before the limit.
  EXPECT_FALSE(port.IsOpen());
  // From here until the limit is restored there is no ASSERT, so an early return cannot leave the
  // process starved of descriptors. The results are stored and checked only after setrlimit puts
  // the old limit back.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  opened = port.Open(pty.slavePath(), 9600, 8, 0, 0);
  openedHart = port.OpenHart(pty.slavePath(), 1200);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(openedHart);
  EXPECT_EQ(capture.messages, (Messages{"Setup Timeout Fils!", "Setup Timeout Fils!"}));
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_TRUE(Released(pty.slavePath()));
}

TEST_F(SerialPortOpen, HartOpensOnALineWithoutModemControls) {
  // A pseudo-terminal has neither RS-485 mode nor RTS: still usable.
  SerialPort port;
  ASSERT_TRUE(port.OpenHart(pty.slavePath(), 1200));
  termios tio{};
  ASSERT_EQ(tcgetattr(pty.master(), &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), B1200);
  const uint8_t request[] = {0xFF, 0xFF, 0x82, 0x00};
  uint32_t written = 0;
  EXPECT_TRUE(port.Write(request, sizeof request, &written));
  EXPECT_EQ(written, sizeof request);
  // The four bytes reach the master side unchanged within 50 ms, with no RTS switching in the way.
  EXPECT_EQ(pty.Receive(50ms), test::Bytes(request, request + sizeof request));
  EXPECT_EQ(capture.messages, Messages{});
}

TEST_F(SerialPortOpen, ALineReopenedWithTheParityItHadOpensAgain) {
  // The pseudo-terminal drops the parity bit, and a later request for the
  // same settings changes nothing it can hold: that must not fail the open.
  SerialPort port;
  for (int open = 0; open < 3; ++open) {
    ASSERT_TRUE(port.OpenHart(pty.slavePath(), 1200)) << "open " << open;
    port.Close();
    // Opening twice with the same even parity must succeed both times, even though the pty cannot
    // hold the parity setting.
    ASSERT_TRUE(port.Open(pty.slavePath(), 9600, 8, 2, 0)) << "even parity, open " << open;
    ASSERT_TRUE(port.Open(pty.slavePath(), 9600, 8, 2, 0)) << "even parity again, open " << open;
    port.Close();
  }
  EXPECT_EQ(capture.messages, Messages{});
}

TEST_F(SerialPortOpen, AnOpenPortMovesBytesBothWaysAndAClosedOneNone) {
  SerialPort port;
  uint8_t buffer[16] = {};
  uint32_t count = 99;
  // On a closed port, Read and Write return false and reset the count to 0, even when it held 99
  // before.
  EXPECT_FALSE(port.Read(buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 0u);
  count = 99;
  EXPECT_FALSE(port.Write(buffer, 4, &count));
  EXPECT_EQ(count, 0u);

  ASSERT_TRUE(port.Open(pty.slavePath(), 9600, 8, 0, 0));
  const uint8_t out[] = {0x01, 0x03, 0x10, 0x00, 0x00};
  ASSERT_TRUE(port.Write(out, sizeof out, &count));
  EXPECT_EQ(count, sizeof out);
  EXPECT_EQ(pty.Receive(50ms), test::Bytes(out, out + sizeof out));

  ASSERT_TRUE(pty.Send({0xA1, 0xA2, 0xA3, 0xA4}));
  ASSERT_TRUE(port.Read(buffer, 4, &count));
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(buffer[0], 0xA1);
  EXPECT_EQ(buffer[3], 0xA4);

  port.Close();
  EXPECT_FALSE(port.Read(buffer, sizeof buffer, &count));
  EXPECT_EQ(capture.messages, Messages{});
}

TEST_F(SerialPortOpen, BytesSentBeforeTheOpenAreNotReadAsAReply) {
  // A late reply to a request of an earlier session sits in the line.
  ASSERT_TRUE(pty.Send({0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33}));
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.slavePath(), 9600, 8, 0, 0));
  ASSERT_TRUE(pty.Send({0x5A}));
  uint8_t buffer[16] = {};
  uint32_t count = 0;
  ASSERT_TRUE(port.Read(buffer, 1, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(buffer[0], 0x5A);
}

TEST_F(SerialPortOpen, DiscardedInputIsNotReadAndLaterBytesAre) {
  SerialPort port;
  port.DiscardInput();  // closed: nothing
  ASSERT_TRUE(port.Open(pty.slavePath(), 9600, 8, 0, 0));
  ASSERT_TRUE(pty.Send({0x11, 0x22, 0x33}));  // the tail of a reply cut short
  // The pause lets the three bytes reach the port's input queue before DiscardInput runs; without
  // it they could arrive afterwards and be read.
  std::this_thread::sleep_for(50ms);
  port.DiscardInput();
  ASSERT_TRUE(pty.Send({0x5A}));
  uint8_t buffer[16] = {};
  uint32_t count = 0;
  ASSERT_TRUE(port.Read(buffer, 4, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(buffer[0], 0x5A);
  EXPECT_EQ(capture.messages, Messages{});
}

}  // namespace
}  // namespace tavro
