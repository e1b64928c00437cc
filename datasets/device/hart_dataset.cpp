/*
 * Reads and writes the transmitter's parameter registers over HART through a HartMaster on an open
 * modem port. Each exchange can run through a wrapper the caller supplies. Reads go in chunks into
 * a copy of the register image, and that copy replaces the caller's image only when every chunk
 * answered. A restore reads the device, plans the change with the shared planner and opens a run.
 * It then writes the changed parameters one at a time, followed by both commit flags, reads back,
 * and finishes the run with the same code the Modbus restore uses.
 */
#include "datasets/device/hart_dataset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "hart/hart_master.h"
#include "hart/hart_sync.h"
#include "hart/monitor_cycle.h"
#include "link/register_map.h"
#include "link/serial_port.h"

#ifndef TAVRO_VERSION
// The fallback keeps a program string for the dataset stamp when the build defines no version.
#define TAVRO_VERSION "unknown"
#endif

namespace tavro {
namespace {

constexpr uint16_t kFirmwareRegisters = 4;

// With no wrapper set, the exchange runs directly in the calling code.
uint8_t Exchange(const HartDatasetLine& line, const std::function<uint8_t()>& exchange) {
  return line.exchange ? line.exchange(exchange) : exchange();
}

// Registers `first` to `first + count` in chunks, as the monitor reads them.
bool ReadRange(const HartDatasetLine& line, uint16_t first, uint16_t count, RegisterImage& image) {
  for (uint16_t done = 0; done < count;) {
    // Each chunk is the remainder still to read, capped at kHartChunkWords, so only the last chunk
    // can be shorter.
    const auto n = static_cast<uint16_t>(std::min<int>(kHartChunkWords, count - done));
    const auto reg = static_cast<uint16_t>(first + done);
    std::array<uint16_t, kHartChunkWords> words{};
    const uint8_t read = Exchange(line, [&] {
      const uint8_t* bytes = line.master->ReadWords(*line.port, reg, n, false);
      // A null reply counts as no answer, and the whole range fails at that chunk.
      if (bytes == nullptr) return uint8_t{0};
      // Copies 2·n bytes into a buffer sized for a full chunk; n never exceeds kHartChunkWords.
      std::memcpy(words.data(), bytes, 2u * n);
      return uint8_t{1};
    });
    if (read == 0) return false;
    // Words go into the image only after their chunk answered. The caller passes a copy, so a
    // later failure leaves the real image unchanged.
    for (uint16_t i = 0; i < n; ++i) image.SetWord(static_cast<uint16_t>(reg + i), words[i]);
    done = static_cast<uint16_t>(done + n);
  }
  return true;
}

bool WriteRange(const HartDatasetLine& line, uint16_t reg, uint16_t count, const RegisterImage& image) {
  // The buffer holds two words from the image, starting at `reg`, and the write sends the first
  // `count` of them.
  std::array<uint16_t, 2> words{image.Word(reg), image.Word(static_cast<uint16_t>(reg + 1))};
  return Exchange(line, [&] { return line.master->WriteWords(*line.port, reg, count, words.data(), false); }) != 0;
}

}  // namespace

std::optional<QString> ReadHartParameters(const HartDatasetLine& line, RegisterImage& image) {
  if (line.master == nullptr || line.port == nullptr || !line.port->IsOpen()) {
    return QStringLiteral("the HART line is not open");
  }
  // The read goes into a copy, so a failure part-way leaves the caller's image exactly as it was.
  RegisterImage read = image;
  if (!ReadRange(line, reg::firmwareVersion, kFirmwareRegisters, read) ||
      !ReadRange(line, reg::kConfigFirst, reg::kConfigCount, read)) {
    return QStringLiteral("the transmitter does not answer over HART");
  }
  image = read;
  return std::nullopt;
}

DatasetLoad ReadHartDataset(const HartDatasetLine& line, const QString& lineText) {
  RegisterImage image{};
  // Only the firmware and configuration ranges are filled into the fresh image before it is turned
  // into a dataset.
  if (const std::optional<QString> problem = ReadHartParameters(line, image)) return {std::nullopt, *problem};
  Dataset dataset = DatasetFromImage(image);
  dataset.saved = QDateTime::currentDateTimeUtc();
  dataset.program = QStringLiteral(TAVRO_VERSION);
  dataset.unit.line = lineText;
  return {dataset, {}};
}

// Narrows a restore to the registers HART can write, and sets the note that lists the others as
// not written.
RestoreOptions HartRestoreOptions(RestoreOptions options) {
  options.writable = HartWritableRegisters();
  options.notWritableNote = QString::fromLatin1(kHartCannotWriteNote);
  return options;
}

RestoreOutcome RestoreDatasetOverHart(const HartDatasetLine& line, const RestoreRequest& request) {
  RestoreOutcome outcome;
  RegisterImage device{};
  if (const std::optional<QString> problem = ReadHartParameters(line, device)) {
    outcome.message = *problem + QStringLiteral("; nothing was written");
    return outcome;
  }
  // Stops when the plan is refused or nothing changes; `outcome` already carries the message, and
  // no run is opened.
  if (!PlanRestoreInto(outcome, device, request, HartRestoreOptions(request.options))) return outcome;
  const RestorePlan& plan = *outcome.plan;
  // The run starts only once something is to be written, so a refused or empty plan leaves `runId`
  // empty.
  outcome.runId = BeginRestoreRun(request, device);

  // The parameters in the write-all's order, then both commit flags, so the
  // transmitter saves what it took.
  std::vector<HartWriteRegister> writes;
  for (const HartWriteRegister& w : ChangedHartRegisters(plan.after, plan.before)) {
    // Commit flags are dropped from the changed list so that each is written exactly once, after
    // every parameter.
    if (w.reg != reg::commitFlag0 && w.reg != reg::commitFlag1) writes.push_back(w);
  }
  writes.push_back({reg::commitFlag0, 1});
  writes.push_back({reg::commitFlag1, 1});
  std::set<uint16_t> confirmed;
  QString failed;
  for (const HartWriteRegister& w : writes) {
    // Values come from the planned image. The first unconfirmed write stops the loop, and later
    // registers are never sent.
    if (!WriteRange(line, w.reg, w.words, plan.after)) {
      failed = QStringLiteral("寫入失敗: register %1 was not confirmed").arg(w.reg);
      break;
    }
    // Every word a write covered counts as confirmed. For example, a two-word parameter at 4300
    // confirms both 4300 and 4301.
    for (uint16_t i = 0; i < w.words; ++i) confirmed.insert(static_cast<uint16_t>(w.reg + i));
  }
  const bool sent = failed.isEmpty();
  // The read-back starts from the pre-write image. If it fails, `outcome.device` stays empty and
  // the confirmed set decides each register.
  RegisterImage back = device;
  // An empty optional means the read succeeded.
  if (!ReadHartParameters(line, back)) outcome.device = back;
  FinishRestoreRun(outcome, sent, failed, [&confirmed](uint16_t r) { return confirmed.contains(r); });
  return outcome;
}

}  // namespace tavro
