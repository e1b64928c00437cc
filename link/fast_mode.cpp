/*
 * Holds the fast-mode switch in an atomic, so any thread may set or read it without a lock.
 */
#include "link/fast_mode.h"

#include <atomic>

namespace tavro {
namespace {

std::atomic<bool> fastMode{false};

}  // namespace

void SetFastMode(bool on) { fastMode.store(on); }
bool FastMode() { return fastMode.load(); }

}  // namespace tavro
