/*
 * Simulates a serial device on a pseudo-terminal: a worker thread polls the master side, cuts what
 * arrives into frames with the protocol's Scan, has its Handle answer each frame, and queues the
 * reply's bytes by the time they are due. The port's faults (silence, late replies, a bad
 * checksum, cut or noisy replies, extra delay) are applied on the worker between Handle and the
 * queue. The port's mutex guards the faults, counters and path shared with the caller; the
 * worker's buffers are touched on its thread only. Plug makes the worker and Unplug destroys it.
 */
#include "sim/device_port.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <exception>
#include <random>
#include <system_error>
#include <vector>

namespace tavro::sim {

using Clock = std::chrono::steady_clock;

class DevicePort::Worker {
 public:
  // The eventfd lets the destructor wake a thread blocked in ppoll; it exists before the thread
  // starts.
  explicit Worker(DevicePort& owner) : owner_(owner), rng_(std::random_device{}()) {
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    thread_ = std::thread([this] { Run(); });
  }

  ~Worker() {
    // stop_ is set before the wake-up write, so the woken thread sees it and leaves its loop
    // before the join.
    stop_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
  }

  const std::string& Path() const { return pty_.SlavePath(); }

 private:
  struct Outgoing {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
  };

  void Run() {
    const int master = pty_.MasterFd();
    while (!stop_) {
      pollfd fds[3] = {{master, POLLIN, 0}, {wake_, POLLIN, 0}, {pty_.WatchFd(), POLLIN, 0}};
      const timespec timeout = NextTimeout();
      // The third descriptor is passed only when the pseudo-terminal gives one; a negative timeout
      // second means nothing is scheduled, so ppoll waits without limit.
      const int n = ppoll(fds, pty_.WatchFd() >= 0 ? 3 : 2,
                          timeout.tv_sec < 0 ? nullptr : &timeout, nullptr);
      if (n < 0 && errno != EINTR) break;
      if (stop_) break;
      if (fds[1].revents & POLLIN) {
        uint64_t count;
        // Reading the counter resets it, so the eventfd does not show ready on every later poll.
        [[maybe_unused]] ssize_t ignored = ::read(wake_, &count, sizeof count);
      }
      // When the watch fires and nobody holds the tool's end, the queued replies are dropped
      // rather than sent later.
      if (fds[2].revents & POLLIN && !pty_.SomeoneListens()) outgoing_.clear();
      if (fds[0].revents & POLLIN) Receive(master);
      if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        // Cannot happen while we hold the slave; never spin if it does.
        poll(&fds[1], 1, 10);
      }
      // Bytes that have waited a whole inter-byte gap without making a frame are thrown away and
      // counted as discarded.
      if (!pending_.empty() && Clock::now() - lastByte_ >= kInterByteGap) {
        Discard(pending_.size());
      }
      Send(master);
    }
  }

  timespec NextTimeout() const {
    std::optional<Clock::time_point> next;
    if (!outgoing_.empty()) next = outgoing_.front().due;
    if (!pending_.empty()) {
      const auto gap = lastByte_ + kInterByteGap;
      next = next ? std::min(*next, gap) : gap;
    }
    if (!next) return {-1, 0};
    // A deadline already past gives a zero timeout, so ppoll returns at once.
    const auto wait = std::max(Clock::duration::zero(), *next - Clock::now());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  }

  void Receive(int master) {
    uint8_t buffer[512];
    for (;;) {
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      pending_.insert(pending_.end(), buffer, buffer + got);
    }
    const auto now = Clock::now();
    // One receive time stamps every frame of this batch and restarts the inter-byte gap.
    lastByte_ = now;
    const LineState line = pty_.Line().value_or(LineState{});
    while (!pending_.empty()) {
      const FrameScan scan = owner_.protocol_.Scan(pending_, line);
      if (scan.kind == FrameScan::Kind::kNeedMore) break;
      // A length of 0 still takes one byte and a length past the end takes only what is there, so
      // every pass of the loop takes at least one byte.
      const size_t length = std::clamp<size_t>(scan.length, 1, pending_.size());
      if (scan.kind == FrameScan::Kind::kSkip) {
        Discard(length);
        continue;
      }
      const std::vector<uint8_t> frame(pending_.begin(), pending_.begin() + length);
      pending_.erase(pending_.begin(), pending_.begin() + length);
      OnFrame(frame, line, now);
    }
  }

  void OnFrame(const std::vector<uint8_t>& frame, const LineState& line, Clock::time_point at) {
    Faults faults;
    bool late = false;
    {
      std::lock_guard lock(owner_.mutex_);
      ++owner_.stats_.frames;
      faults = owner_.faults_;
      // The frame goes unheard when the device is silent, when silentAfter frames have been heard
      // since the faults were set, or while a late reply is still waiting to go out.
      const bool deaf = faults.silent ||
                        (faults.silentAfter >= 0 &&
                         owner_.heard_ >= static_cast<uint64_t>(faults.silentAfter)) ||
                        at < busyUntil_;
      if (deaf) {
        ++owner_.stats_.ignored;
        return;
      }
      // heard_ is the count before this frame, so lateReplyTo 0 delays the reply to the first
      // frame heard after SetFaults.
      late = faults.lateReplyTo >= 0 && owner_.heard_ == static_cast<uint64_t>(faults.lateReplyTo);
      ++owner_.heard_;
    }
    std::optional<Reply> reply;
    try {
      // Handle runs without the mutex; this frame keeps the copy of the faults taken above even if
      // the caller changes them meanwhile.
      reply = owner_.protocol_.Handle(frame, line, faults);
    } catch (const std::exception&) {
      return;  // a device that cannot answer stays silent, and stays alive
    }
    if (!reply || reply->bytes.empty()) return;
    std::vector<uint8_t> bytes = std::move(reply->bytes);
    if (faults.wrongChecksum) {
      // The reply's named checksum byte is flipped, or its last byte when none is named; the index
      // never passes the reply's end.
      const size_t index = std::min(reply->checksumIndex.value_or(bytes.size() - 1), bytes.size() - 1);
      bytes[index] ^= 0x5A;
    }
    if (faults.truncateTo >= 0 && static_cast<size_t>(faults.truncateTo) < bytes.size()) {
      bytes.resize(static_cast<size_t>(faults.truncateTo));
    }
    if (faults.noiseBytes > 0) {
      std::vector<uint8_t> noise(static_cast<size_t>(faults.noiseBytes));
      std::uniform_int_distribution<int> byte(0, 255);
      for (uint8_t& b : noise) b = static_cast<uint8_t>(byte(rng_));
      // Noise is put in front after the truncation, so truncateTo limits only the reply's own
      // bytes.
      bytes.insert(bytes.begin(), noise.begin(), noise.end());
    }
    {
      std::lock_guard lock(owner_.mutex_);
      ++owner_.stats_.replies;
    }
    if (bytes.empty()) return;
    const auto due = at + reply->latency + std::chrono::milliseconds(std::max(0, faults.delayMs)) +
                     std::chrono::milliseconds(late ? std::max(0, faults.lateByMs) : 0);
    // Until the late reply is due, the device hears no new frame.
    if (late) busyUntil_ = due;
    if (owner_.pace_ && line.baud > 0) {
      const auto perByte = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(line.CharacterSeconds()));
      for (size_t i = 0; i < bytes.size(); ++i) {
        // Byte i leaves at due plus (i + 1) character times, so the tool sees the reply arrive at
        // the line's rate.
        Queue({due + perByte * static_cast<int64_t>(i + 1), {bytes[i]}});
      }
    } else {
      Queue({due, std::move(bytes)});
    }
  }

  void Queue(Outgoing out) {
    // upper_bound places an entry after those with the same due time, so the bytes of one reply
    // leave in order.
    auto at = std::upper_bound(outgoing_.begin(), outgoing_.end(), out.due,
                               [](Clock::time_point due, const Outgoing& o) { return due < o.due; });
    outgoing_.insert(at, std::move(out));
  }

  void Send(int master) {
    const bool due = !outgoing_.empty() && outgoing_.front().due <= Clock::now();
    // A device answers into the void once the tool has closed its end.
    if (due && !pty_.SomeoneListens()) {
      outgoing_.clear();
      return;
    }
    while (!outgoing_.empty() && outgoing_.front().due <= Clock::now()) {
      Outgoing& out = outgoing_.front();
      const ssize_t sent = ::write(master, out.bytes.data(), out.bytes.size());
      if (sent < 0 && errno == EAGAIN) {
        // The tool is not reading and the pty is full: try again shortly.
        out.due = Clock::now() + std::chrono::milliseconds(1);
        return;
      }
      if (sent > 0 && static_cast<size_t>(sent) < out.bytes.size()) {
        // After a partial write the rest stays at the front and is written again at once.
        out.bytes.erase(out.bytes.begin(), out.bytes.begin() + sent);
        continue;
      }
      // Reached when the entry is fully written, and also when the write fails with anything but
      // EAGAIN; either way the entry leaves the queue.
      outgoing_.pop_front();
    }
  }

  void Discard(size_t n) {
    // Callers pass at most pending_.size(): the whole buffer or a clamped frame length.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    std::lock_guard lock(owner_.mutex_);
    owner_.stats_.discardedBytes += n;
  }

  DevicePort& owner_;
  PseudoTerminal pty_;
  int wake_ = -1;
  std::atomic<bool> stop_{false};
  std::vector<uint8_t> pending_;
  Clock::time_point lastByte_{};
  Clock::time_point busyUntil_{};  // a late reply is still to go out
  std::deque<Outgoing> outgoing_;
  std::mt19937 rng_;
  std::thread thread_;  // last: starts after everything above exists
};

DevicePort::DevicePort(LineProtocol& protocol, bool paceReplies)
    : protocol_(protocol), pace_(paceReplies) {}

DevicePort::~DevicePort() { Unplug(); }

void DevicePort::Plug() {
  // A second Plug while a worker exists does nothing and keeps the same path.
  if (worker_) return;
  worker_ = std::make_unique<Worker>(*this);
  std::lock_guard lock(mutex_);
  path_ = worker_->Path();
}

void DevicePort::Unplug() {
  worker_.reset();
  std::lock_guard lock(mutex_);
  path_.clear();
}

bool DevicePort::IsPlugged() const { return worker_ != nullptr; }

std::string DevicePort::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void DevicePort::SetFaults(const Faults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
  // Restarting the count makes silentAfter and lateReplyTo count from these faults.
  heard_ = 0;
}

Faults DevicePort::GetFaults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void DevicePort::ClearFaults() { SetFaults(Faults{}); }

PortStats DevicePort::Stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

}  // namespace tavro::sim
