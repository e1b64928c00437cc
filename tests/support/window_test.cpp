/*
 * Builds the offscreen main window that each window test drives, plus helpers that feed it keys
 * and combo choices. SetUp installs fonts and the quiet pump, resets program state, then makes the
 * scratch folder and message capture. TearDown destroys the form first, so its settings save still
 * lands in the scratch folder, and resets the program state last.
 */
#include "tests/support/window_test.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include "app/shell/shell_state.h"
#include "app/shell/startup.h"
#include "link/wait.h"
#include "widgets/fonts.h"

namespace tavro::test {

void SendKey(QWidget* widget, bool press, int key, Qt::KeyboardModifiers modifiers,
             const QString& text) {
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, text);
  // sendEvent delivers at once, before this returns, not through the event queue.
  QApplication::sendEvent(widget, &event);
}

void Pick(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  // setCurrentIndex alone does not emit activated, so it is emitted here to run the handlers tied
  // to an operator's choice.
  emit combo->activated(index);
}

void WindowTest::SetUp() {
  InstallFonts();
  // The window is served inside exchanges as in the tool.
  InstallQuietPump();
  ResetProgramState();
  exeDir = std::make_unique<ScratchExeDir>();
  messages = std::make_unique<MessageCapture>();
}

void WindowTest::TearDown() {
  form.reset();
  SetQuietPump(nullptr);
  messages.reset();
  exeDir.reset();
  ResetProgramState();
}

void WindowTest::Build(bool engineering) {
  // Set before the form exists so that FormCreate builds the matching layout.
  shellState().engineering_mode = engineering;
  form = std::make_unique<TForm1>();
  form->FormCreate();
  form->show();
}

}  // namespace tavro::test

namespace tavro::test {

void RemoveSkinBitmap(const ScratchExeDir& dir, const QString& name) {
  const QString style = dir.path() + QStringLiteral("style");
  // An empty target means style is no longer a link, for example after an earlier call, and the
  // test stops.
  const QString real = QFileInfo(style).symLinkTarget();
  ASSERT_FALSE(real.isEmpty());
  ASSERT_TRUE(QFile::remove(style));
  ASSERT_TRUE(QDir().mkdir(style));
  // The plain folder gets one link per real file, skipping only `name`.
  for (const QString& file : QDir(real).entryList(QDir::Files)) {
    if (file == name) continue;
    ASSERT_TRUE(QFile::link(real + QLatin1Char('/') + file, style + QLatin1Char('/') + file));
  }
}

}  // namespace tavro::test
