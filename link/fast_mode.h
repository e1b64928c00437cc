#pragma once
// Fast mode: a reply ends as soon as it is complete by its own framing (a
// Modbus frame by its function code and byte count with a good CRC, a HART
// frame by its byte count, an echo chunk at its length, a meter reading at
// its line end), instead of after the line's silence. A reply that never
// completes ends by the silence rules as in the default mode, and fails as
// there. Waits that give something physical its time (a table's travel, an
// output's settling, the meter's delay) are the same in both modes. Off by
// default: the default timings are those of the design.
namespace tavro {

void SetFastMode(bool on);
bool FastMode();

}  // namespace tavro
