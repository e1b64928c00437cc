#pragma once
// A dataset: a transmitter's parameters and product data as read from it,
// with the unit's identity, the time and the program that saved it. Kept as
// a readable, versioned JSON file (dataset_file.h).
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/live_readings.h"

namespace tavro {

inline constexpr int kDatasetVersion = 1;

struct DatasetEntry {
  uint16_t reg = 0;
  QString name;   // as the window shows it
  QString value;  // as the window shows it: units, formats, item texts
  // The raw registers, when known. They win over the value only while the
  // value still reads as they show (a float shown with two decimals keeps
  // its exact bits); a value edited in the file is taken as typed.
  std::vector<uint16_t> words;
  // Why the value is kept as its words alone: the unit held what the window
  // cannot type ("outside its list", "not a number", ...; RawValueFlag).
  // Such a value loads, compares and is written back as its words, so a
  // unit's backup is whole however odd the unit. Empty for a value of its
  // parameter.
  QString raw = {};
  bool operator==(const DatasetEntry&) const = default;
};

struct DatasetUnit {
  QString firmware;
  QString name, serial, date;  // the product texts
  QString line;                // "COM1 9600 baud, address 1"
  bool operator==(const DatasetUnit&) const = default;
};

struct Dataset {
  int version = kDatasetVersion;
  QDateTime saved;
  QString program;
  DatasetUnit unit;
  std::vector<DatasetEntry> entries;  // register order
  bool operator==(const Dataset&) const = default;
};

// Every parameter of the image, with the identity the image holds.
Dataset DatasetFromImage(const RegisterImage& image);

// The entries stored into `image` (nothing else is touched); the first bad
// entry's message when one is not a value of its parameter, and then
// `image` is left as it was. A raw entry whose words still show as its
// value is stored as those words, unchecked.
std::optional<QString> ApplyDataset(const Dataset& dataset, RegisterImage& image);

// "register 4233 \"Max Level\"", the way messages name an entry.
QString EntryLabel(uint16_t reg, const QString& name);

}  // namespace tavro
