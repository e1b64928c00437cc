/*
 * Writes the edited transmitter parameters over HART and moves the page between editing and
 * monitoring. A fixed table lists each writable register and its type. ChangedHartRegisters
 * compares the pending values against the last live readings, entry by entry, and returns each
 * differing register with its width. WriteParametersHart sends those registers one at a time
 * through the HART master and records every word in a run. ToggleSyncHart stops the monitor worker
 * before the port is used, locks the fields during the write, and starts a new worker afterwards
 * unless the program is ending. The reloadParameters flag in the shared HART state makes the next
 * monitor cycle read the configuration back.
 */
#include "hart/hart_sync.h"

#include <array>

#include "connection/control/field_locking.h"
#include "connection/control/link_objects.h"
#include "connection/control/strip_buttons.h"
#include "connection/parameters/write_parameters.h"
#include "connection/recording/run_context.h"
#include "hart/exchange_beside_window.h"
#include "hart/hart_link.h"
#include "hart/hart_state.h"
#include "link/message_box.h"
#include "link/register_map.h"
#include "link/shutdown.h"
#include "records/model/measurements.h"
#include "records/recorder/recorder.h"

namespace tavro {
namespace {

// Sets how a register is compared and how many words it spans. kWord is one register; kFloat and
// kUint32 take two consecutive registers, which is why the table skips a number after each of them
// (4233, then 4235).
enum class Kind { kWord, kFloat, kUint32 };

struct WriteSlot {
  uint16_t reg;
  Kind kind;
};

// The order of this table is the order of the writes and of HartWritableRegisters; each entry's
// register is the first of its words.
constexpr std::array<WriteSlot, 44> kWriteOrder = {{
    {4233, Kind::kFloat}, {4235, Kind::kFloat}, {4237, Kind::kFloat},
    {4239, Kind::kFloat}, {4241, Kind::kFloat}, {4243, Kind::kFloat},
    {4245, Kind::kWord},  {4246, Kind::kWord},  {4247, Kind::kWord},
    {4248, Kind::kWord},  {4249, Kind::kWord},  {4250, Kind::kWord},
    {4251, Kind::kWord},  {4252, Kind::kWord},  {4253, Kind::kWord},
    {4254, Kind::kWord},  {4255, Kind::kWord},  {4256, Kind::kWord},
    {4257, Kind::kWord},  {4258, Kind::kWord},  {4259, Kind::kFloat},
    {4261, Kind::kFloat}, {4263, Kind::kWord},  {4264, Kind::kWord},
    {4265, Kind::kWord},  {4266, Kind::kFloat}, {4268, Kind::kWord},
    {4269, Kind::kWord},  {4270, Kind::kWord},  {4271, Kind::kWord},
    {4279, Kind::kFloat}, {4281, Kind::kWord},  {4282, Kind::kWord},
    {4283, Kind::kWord},  {4284, Kind::kWord},  {4285, Kind::kWord},
    {4286, Kind::kWord},  {4287, Kind::kWord},  {4288, Kind::kWord},
    {4289, Kind::kWord},  {4290, Kind::kWord},  {4291, Kind::kUint32},
    {4293, Kind::kWord},  {4296, Kind::kWord},
}};

// Floats compare as floats and kUint32 as 32 bits, so both words of a two-word value count; kWord
// leaves the switch and falls to the single-word compare.
bool Differs(const WriteSlot& slot, const PendingParameters& pending, const LiveReadings& readings) {
  switch (slot.kind) {
    case Kind::kFloat: return pending.Float(slot.reg) != readings.Float(slot.reg);
    case Kind::kUint32: return pending.Uint32(slot.reg) != readings.Uint32(slot.reg);
    case Kind::kWord: break;
  }
  return pending.Word(slot.reg) != readings.Word(slot.reg);
}

// Restores the sync caption and unlocks the fields, the state that ToggleSyncHart treats as
// editing.
void BackToEditing() {
  SetStripCaption(kSyncButton, kCaptionSync);
  UnlockParameterFields();
}

}  // namespace

// A differing float at 4233 gives {4233, 2}, and a differing word at 4245 gives {4245, 1}. An
// empty result means pending and readings agree on every entry.
std::vector<HartWriteRegister> ChangedHartRegisters(const PendingParameters& pending,
                                                    const LiveReadings& readings) {
  std::vector<HartWriteRegister> changed;
  for (const WriteSlot& slot : kWriteOrder) {
    if (Differs(slot, pending, readings)) {
      changed.push_back({slot.reg, static_cast<uint16_t>(slot.kind == Kind::kWord ? 1 : 2)});
    }
  }
  return changed;
}

std::vector<uint16_t> HartWritableRegisters() {
  std::vector<uint16_t> registers;
  for (const WriteSlot& slot : kWriteOrder) {
    // Drops the entries whose register equals a commit flag; every other entry keeps its place in
    // table order.
    if (slot.reg != reg::commitFlag0 && slot.reg != reg::commitFlag1) registers.push_back(slot.reg);
  }
  return registers;
}

int WriteParametersHart() {
  if (!WriteParameters()) return 1;
  const PendingParameters& pending = pendingParameters();
  const LiveReadings& readings = liveReadings();
  HartState& state = hartState();
  const std::vector<HartWriteRegister> changed = ChangedHartRegisters(pending, readings);
  // With nothing to send, no run is opened, but the configuration block is still marked for
  // reloading and the completion message shows.
  if (changed.empty()) {
    state.reloadParameters = true;
    ShowMessage("寫入完成");
    return 1;
  }
  // The write is a run of its own, as over Modbus: each register sent, from
  // what the transmitter last reported to what was sent.
  const QString run = BeginRun({RunKind::kParameterSync, ConnectedUnit(), {.transmitterLine = HartLineText()}, {}});
  // Writes one row per word, with the old value from readings and the new one from pending. A
  // float at 4233 gives rows for 4233 and 4234, both with the same confirmed flag.
  const auto record = [&](const HartWriteRegister& write, bool confirmed) {
    for (uint16_t i = 0; i < write.words; ++i) {
      const auto reg = static_cast<uint16_t>(write.reg + i);
      RecordMeasurement(run, RegisterWritten(QStringLiteral("parameters"), reg, readings.Word(reg),
                                             pending.Word(reg), confirmed));
    }
  };
  for (const HartWriteRegister& write : changed) {
    // The second word is read even for a one-word write; write.words, passed as the count, decides
    // how many are sent.
    const std::array<uint16_t, 2> words = {pending.Word(write.reg),
                                           pending.Word(static_cast<uint16_t>(write.reg + 1))};
    const uint8_t written = ExchangeBesideWindow(
        [&] { return state.master.WriteWords(hartModemPort(), write.reg, write.words, words.data(), true); });
    // The exchange is recorded before the checks below, so the run holds it whether the loop then
    // stops or goes on.
    record(write, written != 0);
    // The program is ending (its end closed the port): nobody is told.
    if (ShutdownRequested()) {
      EndRun(run, Outcome::kStopped, QStringLiteral("the program ended during the write"));
      return 0;
    }
    // This comes after the shutdown test, so a write cut short by the program ending closes the
    // run as stopped and shows no failure message.
    if (written == 0) {
      EndRun(run, Outcome::kError, QStringLiteral("寫入失敗"));
      ShowMessage("寫入失敗");
      return 0;
    }
  }
  // Reached only when every changed register was accepted. The reload flag makes the next monitor
  // cycle read the configuration block back, so the page shows what the transmitter now holds.
  EndRun(run, Outcome::kPass);
  state.reloadParameters = true;
  ShowMessage("寫入完成");
  return 1;
}

void ToggleSyncHart() {
  // The worker is stopped in both directions, so it never shares the port with a write.
  StopHartMonitor();
  // Any caption other than the sync one means the page was monitoring, so this click returns it to
  // editing.
  if (StripCaption(kSyncButton) != kCaptionSync) {
    BackToEditing();
    return;
  }
  LockParameterFields();
  SetStripCaption(kSyncButton, kCaptionStopSync);
  try {
    WriteParametersHart();
  } catch (...) {
    // A field that does not convert: nothing was sent, and the operator gets
    // the page back to correct it (the error is shown above us).
    BackToEditing();
    throw;
  }
  // When the program is ending, no new worker is started.
  if (ShutdownRequested()) return;
  StartHartMonitor();
}

}  // namespace tavro
