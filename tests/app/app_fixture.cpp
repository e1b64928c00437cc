/*
 * Shared setup for the window tests. Program-wide globals are reset both before and after each
 * test. SendKey delivers one key event straight to a widget, Pick selects a combo item and emits
 * `activated` as an operator's choice would, and RemoveSkinBitmap builds a copy of the skin that
 * lacks one file. SetUp resets state and then makes the scratch folder and the message capture;
 * Build sets the layout flag before it makes, creates and shows the window; TearDown drops the
 * window first, then the capture and the folder.
 */
#include "tests/app/app_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include "app/dispatch/operations.h"
#include "app/shell/globals.h"
#include "link/live_readings.h"
#include "link/port_names.h"
#include "link/shutdown.h"
#include "procedures/stage_settings.h"
#include "widgets/fonts.h"
#include "widgets/skin.h"

namespace tavro::test {

void ResetProgramState() {
  engineering_mode = false;
  travel_limit = 6000.0f;
  motor_offset = 0;
  liveReadings() = LiveReadings{};
  // Hooks are rewired to WiredOperations, so a lambda a test plugged in, which may capture that
  // test's locals, does not outlive the test.
  operations() = WiredOperations();
  ClearPortNames();
  ClearShutdownRequest();
  // A closed window queues the application's quit; it must not end the
  // next test's event loop.
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

void SendKey(QWidget* widget, bool press, int key, Qt::KeyboardModifiers modifiers,
             const QString& text) {
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &event);
}

void Pick(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  // `setCurrentIndex` on its own does not emit `activated`, which Qt emits only for a user's
  // choice, so it is emitted here by hand.
  emit combo->activated(index);
}

void RemoveSkinBitmap(const ScratchExeDir& dir, const QString& name) {
  const QString style = dir.path() + QStringLiteral("style");
  // `style` is a symbolic link to the real skin folder. It is replaced by a real folder in which
  // every file except `name` is linked one by one.
  const QString real = QFileInfo(style).symLinkTarget();
  ASSERT_FALSE(real.isEmpty());
  ASSERT_TRUE(QFile::remove(style));
  ASSERT_TRUE(QDir().mkdir(style));
  for (const QString& file : QDir(real).entryList(QDir::Files)) {
    if (file == name) continue;
    ASSERT_TRUE(QFile::link(real + QLatin1Char('/') + file, style + QLatin1Char('/') + file));
  }
}

void MainWindowTest::SetUp() {
  InstallFonts();
  ResetProgramState();
  exeDir = std::make_unique<ScratchExeDir>();
  messages = std::make_unique<MessageCapture>();
}

void MainWindowTest::TearDown() {
  // The window goes first, so that anything it does while being destroyed still finds the message
  // capture and the scratch folder.
  form.reset();
  messages.reset();
  exeDir.reset();
  ResetProgramState();
}

void MainWindowTest::Build(bool engineering) {
  // The flag is set before the window exists, so the window is made and created under the chosen
  // layout.
  engineering_mode = engineering;
  form = std::make_unique<TForm1>();
  form->FormCreate();
  form->show();
}

void MainWindowTest::Destroy() { form.reset(); }

}  // namespace tavro::test
