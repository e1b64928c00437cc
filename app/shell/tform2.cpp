/*
 * Shows the splash picture centred on the desktop for kSplashMs, then hides it and shows the main
 * window it was given.
 */
#include "app/shell/tform2.h"

#include "app/shell/desktop.h"
#include "app/shell/picture_window.h"
#include "app/shell/error_guard.h"

namespace tavro {

TForm2::TForm2(QWidget* mainWindow) : mainWindow_(mainWindow) {
  setWindowTitle(QStringLiteral("TAVRO"));
  Image1 = DressAsPicture(this, QStringLiteral("style/splash.bmp"));
  CenterOnDesktop(this);
  Timer1.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % early
  Timer1.setInterval(kSplashMs);
  connect(&Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { Timer1Timer(); }); });
  Timer1.start();
}

void TForm2::Timer1Timer() {
  // Stopped first, so the timeout acts only once; with a null main window, the splash is simply
  // hidden.
  Timer1.stop();
  hide();
  if (mainWindow_ != nullptr) mainWindow_->show();
}

}  // namespace tavro
