#pragma once
// What the window's log (and the standard error) says at start: where the
// files go when they are not beside the executable, and on a first start
// with no hardware named, how to start on the simulated bench.
#include <QStringList>

#include "widgets/file_places.h"

namespace tavro {

struct StartFacts {
  FilePlaces places;
  QString settingsFile;     // the settings file written
  bool firstStart = false;  // no settings file was there
  bool hardwareNamed = false;  // a port named in the settings or the command line
  bool simulatedBench = false;
};

QStringList StartNotes(const StartFacts& facts);

}  // namespace tavro
