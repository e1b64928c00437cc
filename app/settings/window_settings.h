#pragma once
// What the main window keeps in "Setting.ini": the procedure fields 53-75,
// choices 15-18, the strip's ID, port and baud rate, and the "INTERNET"
// status the access dialog consults. Keys are the controls' labels, which is
// why two pairs of fields share a key ("Delay Time", "Interval") and field 59
// has the empty key.
#include <QString>

#include "app/settings/vx_ini.h"

namespace tavro {

inline constexpr char kSettingsFileName[] = "Setting.ini";
inline constexpr char kMainSection[] = "TAVRO";
inline constexpr char kInternetSection[] = "INTERNET";
inline constexpr char kStatusKey[] = "STATUS";
inline constexpr char kPortsSection[] = "PORTS";
inline constexpr char kLineSection[] = "LINE";
inline constexpr char kFastModeKey[] = "FastMode";
inline constexpr char kEchoSection[] = "ECHO";
inline constexpr char kCurvePerPositionKey[] = "CurvePerPosition";

// "Setting.ini" where the settings are kept (beside the executable, or in
// the user's configuration folder: widgets/file_places.h), and the one
// beside the executable, read before it when that is elsewhere (empty when
// it is the same file).
QString SettingsFilePath();
QString SettingsDefaultsFilePath();

// Loads the window's values (stops at the first value that does not convert
// and shows "載入參數異常"), then sets the travel limit from "Table Type". A
// damaged file (vx_ini::Readable) shows the same message, once, and its
// reason in the log; the values it still holds are loaded, and one that
// gives none leaves the window's start values.
void LoadWindowSettings(const vx_ini& settings);

// Saves the window's values and "STATUS" = "CLOSE" (stops at the first
// failed write and shows "儲存參數異常").
void SaveWindowSettings(vx_ini& settings);

// Registers the "PORTS" section's "COMn" = device path entries in the
// port-name map. Done once at start-up, before the simulated bench and the
// command line, which may name ports too.
void LoadPortNames(const vx_ini& settings);

// "LINE" / "FastMode" = "ON" (any case) turns fast mode on
// (link/fast_mode.h); anything else, or nothing, leaves the design's
// timings. Done once at start-up, before the command line, which may turn
// it on too.
bool FastModeSetting(const vx_ini& settings);
// "[ECHO] CurvePerPosition=ON": "Auto" reads a curve at each table position.
bool CurvePerPositionSetting(const vx_ini& settings);

// "INTERNET" / "STATUS" as the file holds it now ("CLOSE" when absent).
QString InternetStatus(const vx_ini& settings);

}  // namespace tavro
