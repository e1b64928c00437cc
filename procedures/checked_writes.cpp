/*
 * Retries transmitter writes up to kCheckedWriteAttempts times each, giving up early when the
 * program is ending or the link has closed. Also formats the modal message shown for a write that
 * stayed unconfirmed.
 */
#include "procedures/checked_writes.h"

#include <functional>

#include "connection/control/link_objects.h"
#include "connection/control/slave_address.h"
#include "connection/control/transmitter_io.h"
#include "link/live_readings.h"
#include "link/message_box.h"
#include "link/shutdown.h"

namespace tavro {
namespace {

// For example, fail, fail, succeed returns true after the third call, while a link found closed
// after the first failure returns false with no further call.
bool Attempts(const std::function<bool()>& write) {
  for (int attempt = 0; attempt < kCheckedWriteAttempts; ++attempt) {
    if (write()) return true;
    if (ShutdownRequested() || !transmitterLink().IsOpen()) return false;
  }
  return false;
}

}  // namespace

bool WriteWordChecked(uint16_t reg, uint16_t value) {
  return Attempts([&] { return WriteWord(reg, value); });
}

bool WriteFloatChecked(uint16_t reg, float value) {
  return Attempts([&] { return WriteFloat(reg, value); });
}

bool WriteMirrorChecked(uint16_t first, uint16_t count) {
  uint16_t words[2] = {};
  // The local buffer holds two words, so a larger count is refused before anything is copied; the
  // mirror's bytes are sent exactly as stored.
  if (count > 2) return false;
  liveReadings().CopyOut(first, count, reinterpret_cast<uint8_t*>(words));
  return Attempts([&] { return transmitterLink().WriteRegisters(SlaveAddress(), first, count, words) != 0; });
}

void ShowNotWritten(uint16_t reg, const QString& what, const QString& consequence) {
  ShowMessage(QStringLiteral("Register %1 (%2) was not written: %3").arg(reg).arg(what, consequence).toStdString());
}

}  // namespace tavro
