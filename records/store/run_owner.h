#pragma once
// The process that records a run, as the bench's database keeps it while
// the run goes on: the host, the boot, the pid and the process's start time.
// A pid alone is not enough to tell a run cut off by a crash from one still
// going: after a power loss another process may have the pid, and a data
// folder shared by two benches holds runs of processes this one cannot see.
#include <QString>
#include <cstdint>
#include <optional>

namespace tavro {

struct RunOwner {
  QString host;
  QString boot;          // the kernel's boot id; empty when unknown
  int64_t pid = 0;
  int64_t startTicks = 0;  // the process's start, in clock ticks since boot; 0 when unknown

  // "host|boot|pid|start", as stored.
  QString Text() const;
  static std::optional<RunOwner> FromText(const QString& text);
  bool operator==(const RunOwner&) const = default;
};

// This process.
RunOwner ThisProcessOwner();
// The process `pid` of this host and boot, with its start time when it runs.
RunOwner OwnerOfProcess(int64_t pid);

// False when the owner is certainly gone: a process of this host from an
// earlier boot, or whose pid is free or now belongs to a process started
// at another time. A process of another host is taken to live: this bench
// cannot see it, and that bench marks its own runs when it starts again.
bool OwnerAlive(const RunOwner& owner);

}  // namespace tavro
