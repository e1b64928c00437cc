#pragma once
// What a run records of the unit and its line: the unit's fields as the
// window holds them ("產品名稱", "產品型號", "檢驗日期", "工單號碼",
// "客戶名稱"), the firmware and product texts the transmitter reported, and
// the transmitter's port, rate and address.
#include <QString>
#include <cstdint>
#include <optional>

#include "records/model/run_record.h"

namespace tavro {

UnitIdentity ConnectedUnit();
QString TransmitterLineText();
// The HART modem's line ("COM1 HART, 1200 baud").
QString HartLineText();

// A write to the transmitter, into the run going on (if any): the register,
// the value the register mirror held before, the value sent, and whether
// the transmitter confirmed it.
void RecordRegisterWrite(uint16_t reg, std::optional<double> previous, double value, bool confirmed);

// Every register of [first, first + count) that differs between `before`
// and `after` (words in host order), as written into `runId`.
void RecordChangedRegisters(const QString& runId, const QString& step, uint16_t first, uint16_t count,
                            const uint16_t* before, const uint16_t* after, bool confirmed);

}  // namespace tavro
