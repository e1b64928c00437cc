#pragma once
// The real main window offscreen, for the tests of every subsystem that
// drives it. A scratch folder stands in for the executable's folder (it
// links to the skin beside the test binary and receives the settings file);
// modal messages are captured; the program-wide state starts and ends as at
// start.
#include <QComboBox>
#include <QString>
#include <memory>

#include <gtest/gtest.h>

#include "app/main_window/tform1.h"
#include "tests/support/message_capture.h"
#include "tests/support/program_state.h"
#include "tests/support/scratch_exe_dir.h"
#include "tests/support/window_access.h"

namespace tavro::test {

// Sends one key event as the keyboard would, without QTest's extra
// modifier presses.
void SendKey(QWidget* widget, bool press, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString());

// The operator picks item `index` of a combo box (the choice rules run).
void Pick(QComboBox* combo, int index);
inline void Pick(int choice, int index) { Pick(Choice(choice).combo, index); }

// The scratch folder's skin without one of its bitmaps (the others stay
// links to the real ones).
void RemoveSkinBitmap(const ScratchExeDir& dir, const QString& name);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A window built in the layout of `engineering`, shown offscreen.
  void Build(bool engineering = false);
  // FormDestroy (saving the settings).
  void Destroy() { form.reset(); }

  std::unique_ptr<ScratchExeDir> exeDir;
  std::unique_ptr<MessageCapture> messages;
  std::unique_ptr<TForm1> form;
};

}  // namespace tavro::test
