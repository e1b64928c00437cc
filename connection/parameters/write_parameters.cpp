/*
 * Builds the pending register image from the live readings and the page, then writes the parameter
 * block as one recorded run. The image lives in a static so the HART branch can send it. The
 * comm-settings flag set here tells the sync toggle whether to reconnect. The block write shares
 * the live monitor's consecutive-failure count.
 */
#include "connection/parameters/write_parameters.h"

#include <array>

#include "connection/codecs/display_formats.h"
#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "connection/parameters/parameter_page.h"
#include "connection/codecs/pending_parameters.h"
#include "connection/control/slave_address.h"
#include "connection/control/strip_buttons.h"
#include "connection/recording/run_context.h"
#include "records/recorder/recorder.h"
#include "widgets/window_controls.h"
#include "link/message_box.h"
#include "link/register_map.h"

namespace tavro {
namespace {

constexpr int kTriggerLevelField = 36;
constexpr unsigned kGiveUpAfter = 3;

bool WriteBlock(const PendingParameters& pending) {
  std::array<uint16_t, reg::kParameterBlockCount> words{};
  pending.CopyOut(reg::kParameterBlockFirst, reg::kParameterBlockCount,
                  reinterpret_cast<uint8_t*>(words.data()));
  ModbusMaster& link = transmitterLink();
  for (;;) {
    if (link.WriteRegisters(SlaveAddress(), reg::kParameterBlockFirst, reg::kParameterBlockCount,
                            words.data()) != 0) {
      return true;
    }
    // The counter is neither reset here nor on success: if the monitor has already counted two
    // failures, one failed write gives up.
    if (++linkState().consecutiveFailures >= kGiveUpAfter) break;
  }
  // After the last failed attempt the link is closed and the Modbus caption restored, so the strip
  // shows it disconnected.
  link.Close();
  SetStripCaption(kModbusButton, kCaptionModbus);
  ShowMessage("寫入失敗");
  return false;
}

}  // namespace

PendingParameters& pendingParameters() {
  // One static image shared by every caller, overwritten by each WriteParameters call.
  alignas(8) static PendingParameters pending{};
  return pending;
}

bool WriteParameters() {
  const PendingWrite write = BuildPendingParameters(liveReadings(), ReadParameterPage());
  if (write.automaticTriggerLevel) {
    SetFieldText(kTriggerLevelField, Unsigned(*write.automaticTriggerLevel));
  }
  pendingParameters() = write.image;
  linkState().commSettingsChanged = write.commSettingsChanged;

  // With the HART port open nothing is sent here; the image and flag above are already set, and
  // only the changed flag is returned.
  if (hartModemPort().IsOpen()) return write.changed;
  if (!transmitterLink().IsOpen()) {
    ShowMessage("Modbus open fail!!");
    return false;
  }
  // When nothing changed, no run is opened and false is returned, which the sync toggle handles
  // like a failed write.
  if (!write.changed) return false;
  // The write is a run of its own: every register it changes, from what the
  // transmitter last reported to what is sent.
  const QString run =
      BeginRun({RunKind::kParameterSync, ConnectedUnit(), {.transmitterLine = TransmitterLineText()}, {}});
  std::array<uint16_t, reg::kParameterBlockCount> before{};
  std::array<uint16_t, reg::kParameterBlockCount> after{};
  // Before comes from the last reported values and after from the pending image; the recorder gets
  // both along with the outcome.
  liveReadings().CopyOut(reg::kParameterBlockFirst, reg::kParameterBlockCount, reinterpret_cast<uint8_t*>(before.data()));
  pendingParameters().CopyOut(reg::kParameterBlockFirst, reg::kParameterBlockCount,
                              reinterpret_cast<uint8_t*>(after.data()));
  const bool written = WriteBlock(pendingParameters());
  RecordChangedRegisters(run, QStringLiteral("parameters"), reg::kParameterBlockFirst, reg::kParameterBlockCount,
                         before.data(), after.data(), written);
  EndRun(run, written ? Outcome::kPass : Outcome::kError, written ? QString() : QStringLiteral("寫入失敗"));
  return written;
}

}  // namespace tavro
