/*
 * One process-wide atomic flag, set by RequestShutdown, read by ShutdownRequested and reset by
 * ClearShutdownRequest from any thread.
 */
#include "link/shutdown.h"

#include <atomic>

namespace tavro {
namespace {

std::atomic<bool> shutdownRequested{false};

}  // namespace

void RequestShutdown() { shutdownRequested.store(true); }
bool ShutdownRequested() { return shutdownRequested.load(); }
void ClearShutdownRequest() { shutdownRequested.store(false); }

}  // namespace tavro
