#pragma once
// The title strip's button captions: the strip shows the first four at
// start; the link operations switch them ("Stop" on the connected link's
// button, "Stop Sync" while monitoring), and read them back as link state.
#include <QString>
#include <array>

namespace tavro {

inline const QString kCaptionHart = QStringLiteral("Hart");
inline const QString kCaptionModbus = QStringLiteral("Modbus");
inline const QString kCaptionSync = QStringLiteral("Sync");
inline const QString kCaptionExit = QStringLiteral("Exit");
inline const QString kCaptionStop = QStringLiteral("Stop");
inline const QString kCaptionStopSync = QStringLiteral("Stop Sync");

// In the order of StripButton.
inline const std::array<QString, 4> kStripStartCaptions = {kCaptionHart, kCaptionModbus,
                                                           kCaptionSync, kCaptionExit};

}  // namespace tavro
