#pragma once
// What a benchmark of the real window needs before it builds one: the
// skin's fonts, messages on standard error instead of boxes, and a scratch
// folder standing in for the executable's (the skin and the office bridge
// linked in; the settings file the window saves lands there, not in bin/).
// Call after the QApplication exists; `exeDir` must outlive the window.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "link/message_box.h"
#include "widgets/fonts.h"
#include "widgets/skin.h"

namespace tavro::bench {

inline void PrepareOffscreenWindow(const QTemporaryDir& exeDir) {
  InstallFonts();
  SetMessageHandler([](const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
  QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/style"),
              exeDir.path() + QStringLiteral("/style"));
  QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/office_bridge.py"),
              exeDir.path() + QStringLiteral("/office_bridge.py"));
  SetExeDir(exeDir.path() + QStringLiteral("/"));
}

// The offscreen platform unless the environment names one; in force for a
// QApplication made after it.
struct OffscreenPlatform {
  OffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  }
};

// The application of a window benchmark: offscreen unless the environment
// names a platform, prepared as above, with its scratch executable folder.
class OffscreenBenchApp : private OffscreenPlatform, public QApplication {
 public:
  OffscreenBenchApp(int& argc, char** argv) : QApplication(argc, argv) { PrepareOffscreenWindow(exeDir); }

  QTemporaryDir exeDir;
};

}  // namespace tavro::bench
