#include "connection/parameters/write_parameters.h"

#include <array>

#include "connection/codecs/display_formats.h"
#include "connection/control/link_objects.h"
#include "connection/control/link_state.h"
#include "connection/parameters/parameter_page.h"
#include "connection/codecs/pending_parameters.h"
#include "connection/control/slave_address.h"
#include "connection/control/strip_buttons.h"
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
    if (++linkState().consecutiveFailures >= kGiveUpAfter) break;
  }
  link.Close();
  SetStripCaption(kModbusButton, kCaptionModbus);
  ShowMessage("寫入失敗");
  return false;
}

}  // namespace

PendingParameters& pendingParameters() {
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

  if (hartModemPort().IsOpen()) return write.changed;
  if (!transmitterLink().IsOpen()) {
    ShowMessage("Modbus open fail!!");
    return false;
  }
  if (!write.changed) return false;
  return WriteBlock(pendingParameters());
}

}  // namespace tavro
