#include "app/shell/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "app/dispatch/operations.h"
#include "link/shutdown.h"
#include "app/shell/error_guard.h"

namespace tavro {
namespace {

int signalPipe[2] = {-1, -1};

std::function<void()>& OnSignalCallback() {
  static std::function<void()> callback;
  return callback;
}

void OnSignal(int) {
  const char byte = 1;
  // Only async-signal-safe calls here; the event loop does the rest.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void CloseOnQuitSignals(std::function<void()> onSignal) {
  OnSignalCallback() = std::move(onSignal);
  if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read,
                                       QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    // A copy: the callback may install another.
    if (const std::function<void()> callback = OnSignalCallback()) callback();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void QuitProgram(QWidget& mainWindow) {
  RunGuarded([] {
    if (const Operation& exit = operations().exit_program) exit();
  });
  RequestShutdown();
  // Without a built window "Exit" has nothing to close; the window's own
  // close does the rest (a second close changes nothing).
  mainWindow.close();
  // The window may never have been shown (a signal during the splash).
  QCoreApplication::quit();
}

}  // namespace tavro
