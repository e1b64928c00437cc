#pragma once
// The strip's "Sync" and "Exit" for both links: the connection handles the
// Modbus link and the end of the program, the HART subsystem (through its
// entries in Operations) its own link.
namespace tavro {

// "Sync": the Modbus link's when "Modbus" reads "Stop", else the HART
// link's when "Hart" does; with neither link nothing happens.
void StripSync();
// "Exit", and what any other end of the program begins with: a running
// HART monitor is released first (once).
void StripExit();
void StripBeginExit();
// A newly built window shows an idle strip: neither link stays open behind
// it, and no HART monitor keeps running.
void StripResetLinkState();

}  // namespace tavro
