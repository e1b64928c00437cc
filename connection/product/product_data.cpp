/*
 * Writes the three product texts from their fields to the transmitter as code page 950 bytes, then
 * sets two commit flags, recording each step in one run. Every text is encoded before anything is
 * sent, so a character that cannot be encoded stops the whole write. A text that is too long is
 * logged and skipped while the others still go. Any failed request ends the run as an error at
 * once. Only a run in which every text was written advances the inspected count.
 */
#include "connection/product/product_data.h"

#include <array>
#include <optional>
#include <string>

#include "connection/codecs/cp950.h"
#include "connection/control/link_objects.h"
#include "connection/display/monitor_display.h"
#include "connection/control/slave_address.h"
#include "connection/recording/run_context.h"
#include "records/recorder/recorder.h"
#include "widgets/window_controls.h"
#include "link/live_readings.h"
#include "link/message_box.h"
#include "link/register_map.h"
#include "widgets/conversion.h"
#include "widgets/main_window_handles.h"

namespace tavro {
namespace {

struct ProductText {
  int field;
  const char* label;  // names the text in refusals
  uint16_t reg;
  // Registers sets the capacity: twice this many bytes, one of them kept for the terminating zero.
  uint16_t registers;
  const char* logPrefix;
};

// Written in this order: name, model, date; 12, 7 and 4 registers hold at most 23, 13 and 7 bytes.
constexpr std::array<ProductText, 3> kProductTexts{{
    {kProductNameField, "產品名稱", reg::productText1, 12, "寫入產品型號:"},
    {kProductModelField, "產品型號", reg::productText2, 7, "寫入產品序號:"},
    {kInspectionDateField, "檢驗日期", reg::productText3, 4, "寫入產品日期:"},
}};

bool WriteText(const QString& run, uint8_t slave, const ProductText& text, const std::string& bytes) {
  LiveReadings& readings = liveReadings();
  const QString label = QString::fromUtf8(text.label);
  // The before value is the text last read from the device, decoded and trimmed for the record.
  RecordMeasurement(run, TextFact(QStringLiteral("before"), label,
                                  DecodeCp950(readings.Text(text.reg, text.registers)).trimmed()));
  // The new text goes into the live readings first, and the words sent are copied back out of
  // them; the readings keep the new text even if the write fails.
  readings.SetText(text.reg, text.registers, bytes);
  // 12 words cover the longest text, the name.
  std::array<uint16_t, 12> words{};
  readings.CopyOut(text.reg, text.registers, reinterpret_cast<uint8_t*>(words.data()));
  const bool written = transmitterLink().WriteRegisters(slave, text.reg, text.registers, words.data()) != 0;
  Measurement fact = TextFact(QStringLiteral("written"), label, DecodeCp950(bytes));
  fact.verdict = written ? Verdict::kPass : Verdict::kFail;
  RecordMeasurement(run, fact);
  return written;
}

// A text needs room for its terminating zero.
bool Fits(const ProductText& text, const std::string& bytes) {
  // For the date, 4 registers are 8 bytes, so 7 bytes fit and 8 do not.
  return bytes.size() < size_t{text.registers} * 2u;
}

QString TooLongLine(const ProductText& text, const QString& typed) {
  return QStringLiteral("%1: \"%2\" is longer than %3 bytes; not written")
      .arg(QString::fromUtf8(text.label), typed)
      .arg(text.registers * 2 - 1);
}

}  // namespace

QString NextInspectedCount(const QString& count) {
  // A blank count starts from 0, so the first full write shows 1; other text that does not convert
  // raises the conversion error.
  const int32_t done = count.trimmed().isEmpty() ? 0 : StrToInt(count);
  return QString::number(done + 1);
}

void WriteProductData() {
  std::array<QString, 3> typed;
  std::array<std::string, 3> bytes;
  for (size_t i = 0; i < kProductTexts.size(); ++i) {
    typed[i] = FieldText(kProductTexts[i].field);
    std::optional<std::string> encoded = EncodeCp950(typed[i]);
    if (!encoded) {
      ShowMessage(std::string(kProductTexts[i].label) + ": \"" + typed[i].toStdString() +
                  "\" has characters that code page 950 (Big5) cannot hold; nothing was written");
      return;
    }
    bytes[i] = std::move(*encoded);
  }
  // The link is checked only after encoding, so an encoding refusal is shown even when
  // disconnected.
  if (!transmitterLink().IsOpen()) {
    ShowMessage("Device is not Connected!\n");
    return;
  }
  // The address is read once, so every request in this run goes to the same slave even if the
  // field is edited meanwhile.
  const uint8_t slave = SlaveAddress();
  const QString run =
      BeginRun({RunKind::kProductData, ConnectedUnit(), {.transmitterLine = TransmitterLineText()}, {}});
  // Done only when every text and both commit flags reached the device; the
  // count moves with the completion line.
  bool everyText = true;
  QString tooLong;
  for (size_t i = 0; i < kProductTexts.size(); ++i) {
    const ProductText& text = kProductTexts[i];
    if (!Fits(text, bytes[i])) {
      // Each too-long text is logged, but only the last one's line becomes the run's note.
      tooLong = TooLongLine(text, typed[i]);
      LogLine(tooLong);
      everyText = false;
      continue;
    }
    // A failed text write stops at once: texts already sent stay written, and the commit flags are
    // not set.
    if (!WriteText(run, slave, text, bytes[i])) {
      EndRun(run, Outcome::kError, QStringLiteral("寫入失敗"));
      ShowMessage("寫入失敗");
      return;
    }
    LogLine(QString::fromUtf8(text.logPrefix) + typed[i]);
  }
  // Flag 1 is set before flag 0, each to 1, and recorded with its last reported value.
  for (uint16_t flag : {reg::commitFlag1, reg::commitFlag0}) {
    const double before = liveReadings().Word(flag);
    const bool written = transmitterLink().WriteRegister(slave, flag, 1) != 0;
    RecordMeasurement(run, RegisterWritten(QStringLiteral("commit"), flag, before, 1, written));
    if (!written) {
      EndRun(run, Outcome::kError, QStringLiteral("寫入失敗"));
      ShowMessage("寫入失敗");
      return;
    }
  }
  // Skipped texts end the run as a fail rather than an error, even though the commit flags were
  // still written.
  EndRun(run, everyText ? Outcome::kPass : Outcome::kFail, tooLong);
  if (!everyText) return;
  LogLine(QStringLiteral("***************寫入產品資料完成**************"));
  // The count advances only after a complete write, read back from its own field.
  SetFieldText(kInspectedCountField, NextInspectedCount(FieldText(kInspectedCountField)));
}

}  // namespace tavro
