// The acquisition against a scripted transmitter: what goes on the line,
// retries, and replies a sound transmitter never sends.
#include <QLineSeries>
#include <QTest>
#include <atomic>

#include "echo/echo_acquisition.h"
#include "echo/echo_controls.h"
#include "echo/echo_frames.h"
#include "echo/echo_state.h"
#include "link/port_names.h"
#include "scripted_peer.h"
#include "tests/echo/echo_fixture.h"

namespace tavro::test {
namespace {

void PutLe16(Bytes& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Sample i of the peer's curve.
int16_t PeerSample(int i) { return static_cast<int16_t>(1000 + i % 3000); }

// A reply to `request` carrying `n` samples from the requested first index,
// from `address`, with shift 7 and markers 11, 12, 13, 14; the checksum
// makes its words sum to 0 unless `badChecksum`.
Bytes PeerReply(const Bytes& request, int n, uint8_t address, bool badChecksum = false) {
  const int first = request[2] << 8 | request[3];
  Bytes reply{address, 0xFF, request[2], request[3], request[4], request[5]};
  for (uint16_t v : {7, 11, 12, 13, 14}) PutLe16(reply, v);
  for (int i = 0; i < n; ++i) PutLe16(reply, static_cast<uint16_t>(PeerSample(first + i)));
  PutLe16(reply, static_cast<uint16_t>(0x10000u - EchoWordSum(reply) + (badChecksum ? 1 : 0)));
  return reply;
}

bool IsChunkRequest(const Bytes& request) { return request.size() == 8 && request[1] == 0xFF; }
int RequestedCount(const Bytes& request) { return request[4] << 8 | request[5]; }

Bytes AsBytes(std::span<const uint8_t> frame) { return Bytes(frame.begin(), frame.end()); }

// What the peer has heard, once `count` requests have come (the end
// command is written just before the tick ends).
std::vector<Bytes> RequestsHeard(const ScriptedPeer& peer, size_t count) {
  static_cast<void>(QTest::qWaitFor([&] { return peer.Requests().size() >= count; }, 2000));
  QTest::qWait(40);
  return peer.Requests();
}

class EchoPeerTest : public EchoWindowTest {
 protected:
  // The peer tells a two-byte command from the request after it by 20 ms
  // of quiet: the 500 ms wait between them must stay above that even when
  // the machine stalls for 120 ms.
  EchoPeerTest() { timeScale = 0.4; }
  // Answers the chunk requests through `answer` (given the request and how
  // many chunk requests came before it).
  void StartPeer(std::function<void(PeerLine&, const Bytes&, int)> answer) {
    peer = std::make_unique<ScriptedPeer>(pty, [this, answer](PeerLine& line, const Bytes& request) {
      if (IsChunkRequest(request)) answer(line, request, chunkRequests++);
    });
    RegisterPortName("COM1", pty.slavePath());
  }
  void TearDown() override {
    EchoWindowTest::TearDown();
    peer.reset();
  }
  PtyPair pty;
  std::unique_ptr<ScriptedPeer> peer;
  std::atomic<int> chunkRequests{0};
};

TEST_F(EchoPeerTest, EmptyFieldsSendBeginOneRequestForNoSamplesAndEnd) {
  StartPeer([](PeerLine& line, const Bytes& request, int) { line.Send(PeerReply(request, 0, 1)); });
  mainWindow().echo_series[1]->append(5, 5);  // a plot from before
  SetEchoWindow(1, "", "800");
  GetAdc(*form, 1);
  EXPECT_EQ(RequestsHeard(*peer, 3),
            (std::vector<Bytes>{{0x01, 0xAA}, AsBytes(EchoRequestFrame(1, 0, 0)), {0x01, 0xBB}}));
  EXPECT_TRUE(messages->messages.empty());
  EXPECT_TRUE(SeriesPoints(1).isEmpty()) << "nothing plotted";
  EXPECT_EQ(echoState().EchoShift[1], 7) << "the empty chunk still brings the shift reference";
  EXPECT_EQ(Field(kFirstMarkerField + 3).text(), "14");
}

TEST_F(EchoPeerTest, ABadChunkIsRetriedAndTheFifthFailureEndsTheAcquisition) {
  struct Case {
    int badTries;  // of the second chunk
    bool read;
  };
  for (const Case c : {Case{4, true}, Case{5, false}}) {
    SCOPED_TRACE(c.badTries);
    echoState().Reset();
    mainWindow().echo_series[0]->clear();
    messages->messages.clear();
    chunkRequests = 0;
    // The first chunk answers at once; the second fails `badTries` times.
    StartPeer([c](PeerLine& line, const Bytes& request, int before) {
      const bool bad = before >= 1 && before <= c.badTries;
      line.Send(PeerReply(request, RequestedCount(request), 1, bad));
    });
    SetEchoWindow(0, "1000", "500");
    GetAdc(*form, 0);
    std::vector<Bytes> expected{{0x01, 0xAA}, AsBytes(EchoRequestFrame(1, 1000, 400))};
    for (int k = 0; k < std::min(c.badTries + 1, 5); ++k) expected.push_back(AsBytes(EchoRequestFrame(1, 1400, 100)));
    expected.push_back({0x01, 0xBB});
    EXPECT_EQ(RequestsHeard(*peer, expected.size()), expected);
    const auto& samples = echoState().EchoSamples[0];
    EXPECT_EQ(samples[1000], PeerSample(1000));
    EXPECT_EQ(samples[1399], PeerSample(1399)) << "the first chunk stays";
    EXPECT_EQ(samples[1499], c.read ? PeerSample(1499) : 0);
    if (c.read) {
      EXPECT_TRUE(messages->messages.empty());
      EXPECT_EQ(SeriesPoints(0).size(), 500);
    } else {
      EXPECT_EQ(messages->messages, std::vector<std::string>{"ADC Reading Error"});
      EXPECT_TRUE(SeriesPoints(0).isEmpty()) << "nothing plotted";
    }
    EXPECT_EQ(EchoButtonsEnabled(), kAllEnabled);
    peer.reset();
  }
}

// Bytes left in the input by one exchange must not spoil the retries and
// the chunks after it.
TEST_F(EchoPeerTest, ARetryRecoversFromBytesLeftInTheInput) {
  struct Case {
    const char* what;
    std::function<void(PeerLine&, const Bytes& reply)> first;
  };
  const Case cases[] = {
      {"a reply cut short by the read's deadline, its rest arriving later",
       [](PeerLine& line, const Bytes& reply) {
         line.Send(Bytes(reply.begin(), reply.begin() + 100));
         // The read ends 300 ms after these bytes; the rest comes after it.
         line.Sleep(std::chrono::milliseconds(900));
         line.Send(Bytes(reply.begin() + 100, reply.end()));
       }},
      {"a stray byte before the reply",
       [](PeerLine& line, const Bytes& reply) {
         Bytes withStray(reply.size() + 1, 0x55);
         std::copy(reply.begin(), reply.end(), withStray.begin() + 1);
         line.Send(withStray);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    echoState().Reset();
    messages->messages.clear();
    chunkRequests = 0;
    StartPeer([c](PeerLine& line, const Bytes& request, int before) {
      const Bytes reply = PeerReply(request, RequestedCount(request), 1);
      if (before == 0) {
        c.first(line, reply);
      } else {
        line.Send(reply);
      }
    });
    SetEchoWindow(0, "1000", "800");
    GetAdc(*form, 0);
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_LE(chunkRequests, 2 + 4) << "retries beyond the first chunk's";
    EXPECT_EQ(echoState().EchoSamples[0][1000], PeerSample(1000));
    EXPECT_EQ(echoState().EchoSamples[0][1799], PeerSample(1799));
    EXPECT_EQ(SeriesPoints(0).size(), 800);
    peer.reset();
  }
}

TEST_F(EchoPeerTest, RepliesShortLongOrForeignLeaveTheCurveShiftAndMarkersAlone) {
  struct Case {
    const char* what;
    int extraSamples;
    uint8_t address;
  };
  const Case cases[] = {
      {"a sound frame one sample short", -1, 1},
      {"a sound frame one sample long", 1, 1},
      {"another transmitter's", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    echoState().Reset();
    EchoState& state = echoState();
    state.EchoSamples[0][100] = 555;
    state.EchoShift[0] = 77;
    state.EchoMarkers = {1, 2, 3, 4};
    messages->messages.clear();
    chunkRequests = 0;
    StartPeer([c](PeerLine& line, const Bytes& request, int) {
      line.Send(PeerReply(request, RequestedCount(request) + c.extraSamples, c.address));
    });
    SetEchoWindow(0, "100", "4");
    GetAdc(*form, 0);
    EXPECT_EQ(chunkRequests, 5);
    EXPECT_EQ(messages->messages, std::vector<std::string>{"ADC Reading Error"});
    EXPECT_EQ(state.EchoSamples[0][100], 555);
    EXPECT_EQ(state.EchoSamples[0][101], 0);
    EXPECT_EQ(state.EchoShift[0], 77);
    EXPECT_EQ(state.EchoMarkers, (std::array<int16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(Field(kFirstMarkerField).text(), "1");
    peer.reset();
  }
}

}  // namespace
}  // namespace tavro::test
